// extra_texts.cpp -- the words of the screens added since the text table was fixed.
#include "core/extra_texts.h"

namespace {
// Holds the newer screens' words in one constant array that GetExtraText indexes directly by id.
// The strings must therefore stand in the order of ExtraTextId, and a new text goes in at the same
// place in both lists. ExtraNotSaved ends in a blank because the reason is appended to it.
constexpr const char* kExtraTexts[] = {
    "Carry on from the scene your code opens!",       // ExtraCodeIntro
    "Please enter your code:",                        // ExtraCodePrompt
    "Sorry, that is not a continue code.",            // ExtraCodeWrong
    "Enter starts the game, Escape returns to the menu",  // ExtraCodeHint
    "Posting High Score...",                          // ExtraPosting
    "Grubbin.ini can't be written, so scores and settings won't be saved",  // ExtraUnsaved
    "Online high scores are switched off in Grubbin.ini",                   // ExtraOnlineOff
    "Your high score could not be saved: ",                                 // ExtraNotSaved
    "Replay",                                         // ExtraReplay
    "Demo",                                           // ExtraDemo
    "paused",                                         // ExtraReplayPaused
    "Replay over - Esc returns",                      // ExtraReplayEnded
    "P pause   1 2 4 8 speed   Esc back",             // ExtraReplayKeys
    "replay",                                         // ExtraReplayMark
    "Click a score to watch its replay",              // ExtraReplayHint
    "Press W to watch this game again",               // ExtraWatchGame
    "This replay cannot be watched",                  // ExtraReplayRefused
    "Level Editor",                                                         // ExtraLevelEditor
    "My Levels",                                                            // ExtraMyLevels
};
// Only the number of texts is compared: a forgotten string stops the build, but two swapped ones
// still compile.
static_assert(sizeof(kExtraTexts) / sizeof(kExtraTexts[0]) == ExtraTextCount, "one text per id");
}  // namespace

// The pointer is to a string literal, so it stays valid for the whole run.
const char* GetExtraText(int id) {
    // ExtraTextCount is itself no text: with 19 entries, ids 0 to 18 pass and 19 gives "".
    if (id < 0 || id >= ExtraTextCount) return "";
    return kExtraTexts[id];
}
