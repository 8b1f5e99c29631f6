// play_session.h -- one game as one value: everything the rules of play read and change.
//
// A session holds the whole of a game in progress and nothing outside it
// changes how the game goes: every rule function takes the session it works
// on, so many games run side by side (the bot's threads) and a new game is a
// new value. The play mode owns the session it shows; it draws and plays its
// records once the rules have run, and nothing of the session needs SDL.
//
// A game played on the rules alone (the bot, a replay check), linking only
// the model library:
//   PlaySession game;
//   StartGame(game, type, firstStage);            // rules/play_frame.h
//   every frame: ApplyPlayInput(game, input) for each input (rules/play_input.h),
//                RunPlayFrame(game, frameMs), DiscardFrameRecords(game);
//   NextPlayStep(game): StageWon -> EndStage, then StartStage for the next
//                       stage (the summary's key); GameEnded -> EndGame;
//   ReadGameEnd(game): score, stage, lives, difficulty, first stage, state.
#ifndef SNUFFLEWICK_RULES_PLAY_SESSION_H
#define SNUFFLEWICK_RULES_PLAY_SESSION_H

#include <memory>
#include <vector>

#include "audio/sound_cues.h"
#include "core/random.h"
#include "playfield/level_file.h"
#include "playfield/level_map.h"
#include "playfield/tongue.h"
#include "rules/ants.h"
#include "rules/flying_texts.h"
#include "rules/frame_changes.h"
#include "rules/game_record.h"
#include "rules/play_state.h"

struct PlaySession {
    GameRecord record;               // what the screens after a stage read
    PlayState play;                  // lives, clocks, flags, power-up timers
    int firstStage = 1;              // where the game began
    // A level of the player's own played as a one-stage game (the editor's
    // test-play); null in the campaign and the tutorial. Shared, so a copied
    // session stays cheap.
    std::shared_ptr<const LevelFile> ownLevel;
    // The decoded map of the current stage; changed in play only where an
    // eaten thing must not return when the stage restarts.
    LevelMap templateMap;
    LevelMap liveMap;                // the grid played on, rebuilt at every (re)start
    TonguePath tongue;               // root first, head last
    AntList ants;                    // creation order
    LarvaList larvae;
    CommentList comments;            // the level's comments; k - 1 for trigger digit k
    std::vector<FlyingText> flyingTexts;
    Random random;                   // seeded with the stage number at every (re)start
    FrameChanges changes;            // what the screen is to show anew, not drawn yet
    SoundCues sounds;                // what the player is to hear, not played yet
};

#endif
