// tongue_moves.cpp -- growing, blocking and pulling back the tongue, one cell per step.
#include "rules/tongue_moves.h"

#include <algorithm>

#include "audio/sound_table.h"
#include "playfield/level_map.h"
#include "playfield/tongue.h"
#include "rules/eating.h"
#include "rules/frame_changes.h"
#include "rules/play_state.h"
#include "rules/power_ups.h"

namespace {
// Whether the head may enter a cell holding t; a drill meeting rock is
// handled by the caller.
bool Admits(TileCode t) {
    switch (t) {
        case Dirt: return IsPowerUpActive(TongueDrill);
        case Tongue: return IsPowerUpActive(TongueDrill) && !IsPowerUpActive(SteelTongue);
        case HiddenRock:
        case Rock: return false;
        default: return true;  // tunnel, creatures, tokens, items, comments
    }
}

bool OnPath(const MapCell& cell) {
    const TonguePath& path = GetTonguePath();
    return std::find(path.begin(), path.end(), cell) != path.end();
}
}  // namespace

bool RetractTongue() {
    TonguePath& path = GetTonguePath();
    if (path.size() <= 1) return false;
    MapCell head = path.back();
    path.pop_back();
    // A drilling tongue may have crossed this cell before: while an earlier part
    // of the path still runs through it, it stays tongue and shows that part.
    if (OnPath(head)) {
        ChangedTonguePiece(head.x, head.y);
    } else {
        SetTile(liveMap, head.x, head.y, Tunnel);
        ChangedCell(head.x, head.y);
    }
    ChangedTongueHead();
    return true;
}

bool TongueStep(int dx, int dy) {
    TonguePath& path = GetTonguePath();
    MapCell target = {path.back().x + dx, path.back().y + dy};
    TileCode t = GetTile(liveMap, target.x, target.y);
    if (path.size() >= 2 && target == path[path.size() - 2]) return RetractTongue();
    if ((t == HiddenRock || t == Rock) && IsPowerUpActive(TongueDrill)) {
        if (t == HiddenRock) {
            SetTile(liveMap, target.x, target.y, Rock);
            ChangedCell(target.x, target.y);
        }
        PlaySound(Sound::DrillHitRock);
        GetPlayState().direction = DirectionNone;
        return false;
    }
    if (!InsideMap(target.x, target.y) || !Admits(t)) return false;

    path.push_back(target);
    SetTile(liveMap, target.x, target.y, Tongue);
    ChangedTongueHead();
    if (t == Dirt) {
        // The cells around the new opening get their edge overlays.
        for (int y = target.y - 1; y <= target.y + 1; ++y)
            for (int x = target.x - 1; x <= target.x + 1; ++x)
                if (InsideMap(x, y) && IsSolidTile(GetTile(liveMap, x, y))) ChangedCell(x, y);
    } else {
        EnterCell(target.x, target.y, t);
    }
    return true;
}

void SetTongueSpeed(int ms) {
    GetPlayState().tongueStepPeriod = IsPowerUpActive(FastTongue) ? 2 * ms / 3 : ms;
}

void UpdateTongue(int frameMs) {
    PlayState& play = GetPlayState();
    play.tongueTimer += frameMs;
    if (play.tongueTimer < play.tongueStepPeriod) return;
    bool moved = false;
    switch (play.direction) {
        case DirectionRetract: moved = RetractTongue(); break;
        case DirectionUp: moved = TongueStep(0, -1); break;
        case DirectionDown: moved = TongueStep(0, 1); break;
        case DirectionRight: moved = TongueStep(1, 0); break;
        case DirectionLeft: moved = TongueStep(-1, 0); break;
        case DirectionNone: play.tongueTimer = play.tongueStepPeriod; return;
    }
    if (moved) play.tongueTimer = 0;
}
