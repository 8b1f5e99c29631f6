// tongue_moves.cpp -- growing, blocking and pulling back the tongue, one cell per step.
#include "rules/tongue_moves.h"

#include <algorithm>

#include "audio/sound_cues.h"
#include "playfield/level_map.h"
#include "playfield/tongue.h"
#include "rules/eating.h"
#include "rules/frame_changes.h"
#include "rules/play_session.h"
#include "rules/power_ups.h"

namespace {
// Whether the head may enter a cell holding t; a drill meeting rock is
// handled by the caller.
bool Admits(const PlaySession& session, TileCode t) {
    switch (t) {
        case Dirt: return IsPowerUpActive(session, TongueDrill);
        case Tongue: return IsPowerUpActive(session, TongueDrill) && !IsPowerUpActive(session, SteelTongue);
        case HiddenRock:
        case Rock: return false;
        default: return true;  // tunnel, creatures, tokens, items, comments
    }
}

bool OnPath(const PlaySession& session, const MapCell& cell) {
    const TonguePath& path = session.tongue;
    return std::find(path.begin(), path.end(), cell) != path.end();
}
}  // namespace

bool RetractTongue(PlaySession& session) {
    TonguePath& path = session.tongue;
    if (path.size() <= 1) return false;
    MapCell head = path.back();
    path.pop_back();
    // A drilling tongue may have crossed this cell before: while an earlier part
    // of the path still runs through it, it stays tongue and shows that part.
    if (OnPath(session, head)) {
        ChangedTonguePiece(session, head.x, head.y);
    } else {
        SetTile(session.liveMap, head.x, head.y, Tunnel);
        ChangedCell(session, head.x, head.y);
    }
    ChangedTongueHead(session);
    return true;
}

bool TongueStep(PlaySession& session, int dx, int dy) {
    TonguePath& path = session.tongue;
    MapCell target = {path.back().x + dx, path.back().y + dy};
    TileCode t = GetTile(session.liveMap, target.x, target.y);
    if (path.size() >= 2 && target == path[path.size() - 2]) return RetractTongue(session);
    if ((t == HiddenRock || t == Rock) && IsPowerUpActive(session, TongueDrill)) {
        if (t == HiddenRock) {
            SetTile(session.liveMap, target.x, target.y, Rock);
            ChangedCell(session, target.x, target.y);
        }
        session.sounds.Play(Sound::DrillHitRock);
        session.play.direction = DirectionNone;
        return false;
    }
    if (!InsideMap(target.x, target.y) || !Admits(session, t)) return false;

    path.push_back(target);
    SetTile(session.liveMap, target.x, target.y, Tongue);
    ChangedTongueHead(session);
    if (t == Dirt) {
        // The cells around the new opening get their edge overlays.
        for (int y = target.y - 1; y <= target.y + 1; ++y)
            for (int x = target.x - 1; x <= target.x + 1; ++x)
                if (InsideMap(x, y) && IsSolidTile(GetTile(session.liveMap, x, y))) ChangedCell(session, x, y);
    } else {
        EnterCell(session, target.x, target.y, t);
    }
    return true;
}

void SetTongueSpeed(PlaySession& session, int ms) {
    session.play.tongueStepPeriod = IsPowerUpActive(session, FastTongue) ? 2 * ms / 3 : ms;
}

void UpdateTongue(PlaySession& session, int frameMs) {
    PlayState& play = session.play;
    play.tongueTimer += frameMs;
    if (play.tongueTimer < play.tongueStepPeriod) return;
    bool moved = false;
    switch (play.direction) {
        case DirectionRetract: moved = RetractTongue(session); break;
        case DirectionUp: moved = TongueStep(session, 0, -1); break;
        case DirectionDown: moved = TongueStep(session, 0, 1); break;
        case DirectionRight: moved = TongueStep(session, 1, 0); break;
        case DirectionLeft: moved = TongueStep(session, -1, 0); break;
        case DirectionNone: play.tongueTimer = play.tongueStepPeriod; return;
    }
    if (moved) play.tongueTimer = 0;
}
