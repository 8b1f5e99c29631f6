// planner.h -- the bot's head: which key to hold next, from what it sees.
#ifndef SNUFFLEWICK_BOT_PLANNER_H
#define SNUFFLEWICK_BOT_PLANNER_H

#include <SDL.h>

#include <string>
#include <vector>

#include "bot/sight.h"

// Plans one decision per frame. It routes the tongue over the cells it can
// enter (a cheapest path that may first pull the tongue back to a branch),
// picks a target (an ant close by, a protective power-up, the queen, then
// anything else worth eating), and steps only where no ant it can see could
// reach the side of the tongue before the tongue could be pulled clear of it.
class Planner {
public:
    // antStepMs: the ants' pace on this stage (a player feels their rhythm);
    // frameMs: the frame the bot's clock moves by.
    void Begin(const Sight& first, int antStepMs, int frameMs, bool fastTongueKnown = false);
    // The key to hold during the coming frames (SDLK_UNKNOWN: none), or
    // SDLK_SPACE with tapComment set when a comment box waits to be closed.
    SDLKey Decide(const Sight& s, bool& tapComment);
    // A life was lost: the next try keeps further from the ants.
    void LifeLost();
    // Each change of decision is written to standard error.
    void Trace(bool on) { trace_ = on; }
    // Human hands: the pace as the player has come to feel it (it may change
    // as the ants are watched), and the time from the sight planned on to the
    // key landing, which every bite is weighed against.
    void SetAntStepMs(int ms) { antStepMs_ = ms; }
    void SetReactionMs(int ms) { reactionMs_ = ms; }

private:
    struct Routes;
    enum Rank { kRankAhead, kRankProtection, kRankQueen, kRankElsewhere };
    struct Target {
        int rank, cost, cell;
    };
    struct Attempt {
        int slack = -(1 << 28);
        SDLKey key = SDLK_UNKNOWN;
    };
    void TrackAntClock(const Sight& s);
    Uint32 NextAntStep(Uint32 now) const;
    // Time to spare before the first possible bite on a side of the tongue
    // laid along path, reached at doneMs; large when none. culprit: the ant
    // that could bite first. finishing: the stage ends at doneMs, so nothing
    // need be pulled back.
    int Slack(const Sight& s, const std::vector<int>& path, Uint32 doneMs, int* culprit = nullptr,
              bool finishing = false) const;
    std::vector<int> RouteCells(const Routes& r, int target) const;
    // dig: dirt counts as open (the drill is on).
    Routes Route(const Sight& s, bool dig) const;
    bool QueenReachable(const Sight& s, const Routes& r) const;
    std::vector<Target> Targets(const Sight& s, const Routes& r) const;
    SDLKey TryTarget(const Sight& s, const Routes& r, int target, bool mayRetract, int stay, int margin,
                     Attempt& best, int* culprit);
    int MarginMs(Uint32 now) const;
    void Note(const Sight& s, const char* what, int target, int slack, int margin);

    Sight prev_;
    bool hasPrev_ = false;
    int antStepMs_ = 500;
    int frameMs_ = 16;
    int reactionMs_ = 0;
    Uint32 lastAntStep_ = 0;
    Uint32 lastProgress_ = 0;
    int caution_ = 0;
    size_t lastLength_ = 1;
    Uint32 startMs_ = 0;
    bool trace_ = false;
    std::string lastNote_;
};

#endif
