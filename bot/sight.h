// sight.h -- what a player at the screen knows of the stage: the map as drawn, the tongue, the HUD.
#ifndef SNUFFLEWICK_BOT_SIGHT_H
#define SNUFFLEWICK_BOT_SIGHT_H

#include <SDL.h>

#include <vector>

#include "playfield/level_map.h"
#include "playfield/tongue.h"
#include "rules/power_ups.h"

// One look at the screen after a frame. The bot plans with this alone: no ant
// headings, no clocks of the rules, no random generator.
struct Sight {
    TileCode cells[kMapCells] = {};     // every cell as drawn (ants, items, the tongue)
    std::vector<MapCell> tongue;        // root first, head last
    int lives = 0;                      // the lives label
    int score = 0;                      // the score label
    int bonusSeconds = 0;               // the bonus timer label
    bool icon[kPowerUpKinds] = {};      // the power-up icon is up
    bool steady[kPowerUpKinds] = {};    // ... and not blinking: more than two seconds left
    bool frozen = false;                // ants drawn frozen
    bool commentShowing = false;        // a comment box is up
    bool dying = false;                 // the head is shown in pain
    bool stageWon = false;              // the queen was eaten or the bonus timer ran out
    Uint32 now = 0;                     // the clock the player's own watch shows, ms

    TileCode At(int x, int y) const {
        return InsideMap(x, y) ? cells[y * kMapWidth + x] : Rock;
    }
    const MapCell& Head() const { return tongue.back(); }
};

struct PlaySession;

// Looks at the game as it stands after the last frame; startStage is the
// stage number being played, to see that it has been won.
Sight LookAtGame(const PlaySession& game, int startStage, Uint32 now);

// Some ant stepped between two looks: every ant steps on one clock, so such a
// look marks the ants' beat.
bool AntsStepped(const Sight& before, const Sight& after);

#endif
