// extra_texts.h -- texts the game gained after its text table was fixed.
#ifndef SNUFFLEWICK_CORE_EXTRA_TEXTS_H
#define SNUFFLEWICK_CORE_EXTRA_TEXTS_H

// The main text table keeps its ids and bytes as they are; newer screens take
// their words from this table instead.
enum ExtraTextId : int {
    ExtraCodeIntro,     // the continue-code screen, under its title
    ExtraCodePrompt,    // ... above the field
    ExtraCodeWrong,     // ... when what was typed is no code
    ExtraCodeHint,      // ... at the foot of the page
    ExtraPosting,       // the name entry, while a score is posted online
    ExtraUnsaved,       // the splash, when the settings file cannot be written
    ExtraOnlineOff,     // the high-score page's online views, when no score service is set
    ExtraNotSaved,      // the name entry and the high-score page, when the new score could not be saved; the reason follows
    ExtraReplay,        // the play screen, while a replay is watched
    ExtraDemo,          // ... while the menu's demo plays
    ExtraReplayPaused,  // ... after the speed, while the watching is paused
    ExtraReplayEnded,   // ... once the watched game has ended
    ExtraReplayKeys,    // ... the keys of watching, shown for its first seconds
    ExtraReplayMark,    // the local high-score view, after an entry that has a replay
    ExtraReplayHint,    // ... at the foot, when an entry has one
    ExtraWatchGame,     // the end-of-game screen: the key that watches the game again
    ExtraReplayRefused, // a replay that cannot be watched
    ExtraLevelEditor,   // the main menu's item under the game's own
    ExtraMyLevels,      // ... and the one under it: the player's own levels
    ExtraTextCount
};

// The text for id; "" for an id outside the table. Never freed.
const char* GetExtraText(int id);

#endif
