// sight.cpp -- reading the screen's information: the live map, the tongue and the HUD's labels and icons.
#include "bot/sight.h"

#include "rules/play_session.h"

namespace {
// The HUD draws a power-up icon steady while more than this is left, then blinks it.
constexpr int kIconSteadyAboveMs = 2000;
}

Sight LookAtGame(const PlaySession& game, int startStage, Uint32 now) {
    Sight s;
    for (int row = 0; row < kMapHeight; ++row)
        for (int col = 0; col < kMapWidth; ++col) {
            TileCode t = GetTile(game.liveMap, col, row);
            // A hidden rock is drawn as dirt until a drill finds it.
            s.cells[row * kMapWidth + col] = t == HiddenRock ? Dirt : t;
        }
    s.tongue = game.tongue;
    const PlayState& play = game.play;
    const GameRecord& record = game.record;
    s.lives = play.lives;
    s.score = record.score;
    s.bonusSeconds = play.bonusTimer / 1000;
    for (int kind = 0; kind < kPowerUpKinds; ++kind) {
        s.icon[kind] = play.powerUpTimers[kind] > 0;
        s.steady[kind] = play.powerUpTimers[kind] > kIconSteadyAboveMs;
    }
    s.frozen = s.icon[AntFreeze];
    s.commentShowing = play.commentShowing;
    s.dying = play.deathTimer > 0;
    s.stageWon = record.stage > startStage;
    s.now = now;
    return s;
}

bool AntsStepped(const Sight& before, const Sight& after) {
    auto walking = [](TileCode t) { return t == Ant || t == PowerAnt || t == BullAnt; };
    static const int kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};
    for (int y = 0; y < kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x) {
            int i = y * kMapWidth + x;
            if (!walking(after.cells[i]) || walking(before.cells[i])) continue;
            for (int k = 0; k < 4; ++k) {
                int nx = x + kDx[k], ny = y + kDy[k];
                if (!InsideMap(nx, ny)) continue;
                int n = ny * kMapWidth + nx;
                if (walking(before.cells[n]) && after.cells[n] == Tunnel) return true;
            }
        }
    return false;
}
