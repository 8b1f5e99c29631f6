// human_hands.h -- a person's limits for the bot: eyes that see the screen late, a hand that presses keys no
// faster than a hand can, and the ants' pace learnt by watching them step.
#ifndef SNUFFLEWICK_BOT_HUMAN_HANDS_H
#define SNUFFLEWICK_BOT_HUMAN_HANDS_H

#include <SDL.h>

#include <deque>
#include <random>
#include <vector>

#include "bot/sight.h"

struct HandsSettings {
    int reactionMs = 250;     // the bot plans from what the screen showed this long ago
    int keyIntervalMs = 120;  // a new key press at most every interval ...
    int jitterMs = 40;        // ... give or take this much, drawn afresh for every press
    unsigned seed = 1;        // the hand's own draws; the game's generator is never touched
};

// What the eyes have taken in: every look is kept until it is reactionMs old,
// and the planner is given the newest look that old (the first look until
// one is).
class DelayedSight {
public:
    explicit DelayedSight(int reactionMs) : reactionMs_(reactionMs) {}
    void See(const Sight& s);
    const Sight& Seen(Uint32 now);

private:
    int reactionMs_;
    std::deque<Sight> kept_;
};

// What the player plans from: the ants, items and labels as the screen showed
// them in `late`, the tongue where the hand has put it by now (a player feels
// a move before seeing it drawn). Cells the tongue has left since `late` are
// taken as open tunnel.
Sight PlayersView(const Sight& late, const Sight& current);

// The hand on the keys. Letting go is at once; a new press waits until the
// drawn interval since the last one has passed, and while it waits the hand
// holds nothing (the finger is on its way to the new key).
class KeyHand {
public:
    explicit KeyHand(const HandsSettings& settings);
    // The key held after wanting `wanted` at now.
    SDLKey Press(SDLKey wanted, Uint32 now);
    // A press and release (closing a comment box), under the same limit.
    bool MayTap(Uint32 now);

private:
    bool Ready(Uint32 now);
    int interval_, jitter_;
    std::mt19937 draws_;
    SDLKey held_ = SDLK_UNKNOWN;
    bool pressed_ = false;  // a press has been made, so lastPress_ counts
    Uint32 lastPress_ = 0;
    int gap_ = 0;
};

// The ants' pace as a player comes to feel it: the times between the beats
// seen, each divided by the number of beats it most likely spans (a beat in
// which no ant moved is missed), averaged. Looks taken while the tongue is
// dying are left out: the ants' clock stands still then.
class PaceWatch {
public:
    explicit PaceWatch(int guessMs) : guessMs_(guessMs) {}
    void Watch(const Sight& s);
    // The guess until a beat has been timed.
    int PaceMs() const;

private:
    int guessMs_;
    bool havePrev_ = false;
    Sight prev_;
    bool beatSeen_ = false;
    Uint32 lastBeat_ = 0;
    std::vector<int> intervals_;
};

#endif
