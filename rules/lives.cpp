// lives.cpp -- the death pause: its start, its end, and how the stage recovers from it.
#include "rules/lives.h"

#include "playfield/level_map.h"
#include "playfield/tongue.h"
#include "rules/ants.h"
#include "rules/frame_changes.h"
#include "rules/play_session.h"
#include "rules/power_ups.h"
#include "rules/stages.h"

// A second call during the pause starts the countdown again from 1500 ms but neither shows the
// pain again nor costs another life, since RunDeathPause takes one life per finished pause.
bool LoseLife(PlaySession& session) {
    PlayState& play = session.play;
    // Must come before the timer is set: zero is what tells a new pause from one already running.
    if (play.deathTimer == 0) ShowedPain(session);
    play.deathTimer = kDeathPauseMs;
    for (int kind = 0; kind < kPowerUpKindCount; ++kind)
        if (play.powerUpTimers[kind] != 0) PowerUpOff(session, static_cast<PowerUpKind>(kind));
    return false;
}

// With 16 ms frames the pause ends in the 94th, when 1500 has fallen to -4.
bool RunDeathPause(PlaySession& session, int dt) {
    PlayState& play = session.play;
    if (play.deathTimer == 0) return true;
    play.deathTimer -= dt;
    if (play.deathTimer > 0) return false;
    play.lives -= 1;
    if (play.lives <= 0) return false;
    // The countdown can end below zero, and only exactly zero means that no pause is running.
    play.deathTimer = 0;
    if (play.gameType == GameEasy) EasyRecovery(session);
    else ResetStage(session);
    return true;
}

void EasyRecovery(PlaySession& session) {
    TonguePath& path = session.tongue;
    const MapCell root = path.front();
    TileCode atRoot = GetTile(session.liveMap, root.x, root.y);
    // An ant on the root is removed through RemoveAntAt before the root tile is written again
    // below.
    if (atRoot == Ant || atRoot == PowerAnt || atRoot == BullAnt) RemoveAntAt(session, root.x, root.y);
    // Starts at 1 because the root stays. Only cells that still show the tongue become tunnel, so
    // whatever else stands there now is kept.
    for (size_t i = 1; i < path.size(); ++i)
        if (GetTile(session.liveMap, path[i].x, path[i].y) == Tongue) SetTile(session.liveMap, path[i].x, path[i].y, Tunnel);
    // Items the tongue took come back, so the stage stays winnable.
    for (int row = 0; row < kMapHeight; ++row) {
        for (int col = 0; col < kMapWidth; ++col) {
            TileCode t = GetTile(session.templateMap, col, row);
            // Relies on the item codes lying side by side from SteelItem to StaticItem.
            if (t < SteelItem || t > StaticItem) continue;
            // Clears an ant off the cell before the item's tile overwrites it.
            RemoveAntAt(session, col, row);
            SetTile(session.liveMap, col, row, t);
        }
    }
    // Only now may the path be cut: the loop above needed its cells to clear the tongue from the
    // map.
    path.resize(1);
    SetTile(session.liveMap, root.x, root.y, Tongue);
    ChangedPlayfield(session);
}
