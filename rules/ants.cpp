// ants.cpp -- ants walking, biting, being pulled by static, and larvae hatching.
#include "rules/ants.h"

#include <algorithm>
#include <cstdlib>

#include "audio/sound_cues.h"
#include "playfield/level_map.h"
#include "rules/difficulty.h"
#include "rules/eating.h"
#include "rules/frame_changes.h"
#include "rules/lives.h"
#include "rules/play_session.h"
#include "rules/power_ups.h"

namespace {
// Moves the ants of a PlaySession one step at a time and hatches new ones from larvae. An ant
// exists twice, as an entry in session.ants and as a cell of session.liveMap, and the two must
// agree. MoveAnts chooses a target by static pull or random walk, and WalkingAnt::MoveTo carries
// it out on both; RunLarvae keeps the clock that calls HatchLarva, which adds ants through
// CreateAnt. Random choices draw from session.random, so adding, dropping or reordering a draw
// changes the ones that follow.
struct Step { int dx, dy; };
// Ants look left, right, up, down; larvae hatch up, left, right, down.
constexpr Step kAntScan[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr Step kHatchScan[4] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};

int Sign(int v) { return (v > 0) - (v < 0); }

bool IsTunnel(const PlaySession& session, int x, int y) { return InsideMap(x, y) && GetTile(session.liveMap, x, y) == Tunnel; }

// What one scan found, for WalkTarget. The bite cell is also among the candidates, so an ant whose
// bite roll fails can still pick it later; bite means nothing while hasBite is false.
struct Choices {
    MapCell candidates[4];
    int count = 0;
    bool hasBite = false;
    MapCell bite = {0, 0};
    bool canGoStraight = false;
};

Choices ScanNeighbours(const PlaySession& session, const WalkingAnt& ant, const MapCell& head) {
    Choices c;
    bool steel = IsPowerUpActive(session, SteelTongue);
    for (const Step& step : kAntScan) {
        MapCell n = {ant.x + step.dx, ant.y + step.dy};
        if (!InsideMap(n.x, n.y) || n == head) continue;  // ants never step onto the head
        TileCode t = GetTile(session.liveMap, n.x, n.y);
        // Tunnel is open, and tongue is open only without Steel Tongue, which thus rules out bites
        // at the scan.
        if (t != Tunnel && !(t == Tongue && !steel)) continue;
        c.candidates[c.count++] = n;
        if (t == Tongue) {
            c.hasBite = true;
            // A later find replaces an earlier one: with tongue both left and below, the cell
            // below is kept, as it is scanned last.
            c.bite = n;
        }
        // An ant that has not moved holds (0, 0), which matches no scan step, so it never goes
        // straight.
        if (step.dx == ant.lastDx && step.dy == ant.lastDy) c.canGoStraight = true;
    }
    return c;
}

// The cell a static-pulled ant steps to, or false when it stays.
bool PullTarget(const PlaySession& session, const WalkingAnt& ant, int dx, int dy, MapCell& target) {
    MapCell preferred[2];
    int n = 0;
    // The longer axis is tried first, and a tie goes to the horizontal. With dx = -3 and dy = 5
    // the ant tries down, then left; with dy = 0 there is no second choice.
    if (std::abs(dx) >= std::abs(dy)) {
        preferred[n++] = {ant.x + Sign(dx), ant.y};
        if (dy != 0) preferred[n++] = {ant.x, ant.y + Sign(dy)};
    } else {
        preferred[n++] = {ant.x, ant.y + Sign(dy)};
        if (dx != 0) preferred[n++] = {ant.x + Sign(dx), ant.y};
    }
    for (int i = 0; i < n; ++i) {
        // Only tunnel is accepted, so a pulled ant never bites, and a blocked one stays where it
        // is.
        if (IsTunnel(session, preferred[i].x, preferred[i].y)) {
            target = preferred[i];
            return true;
        }
    }
    return false;
}

// The random walk: bite, keep straight, or pick among staying and the candidates.
bool WalkTarget(PlaySession& session, const WalkingAnt& ant, const Choices& c, MapCell& target) {
    int column = session.play.difficulty;
    // The roll is made only when there is something to bite. A chance of 30 would succeed on rolls
    // 0 to 29.
    if (c.hasBite && session.random.Int(100) < BiteChance(column)) {
        target = c.bite;
        return true;
    }
    if (c.canGoStraight && session.random.Int(100) < StraightChance(column)) {
        target = {ant.x + ant.lastDx, ant.y + ant.lastDy};
        return true;
    }
    // Zero means stay, so with three candidates the ant rests one time in four. With none, the
    // draw is still made and gives 0.
    int k = session.random.Int(c.count + 1);
    if (k == 0) return false;
    target = c.candidates[k - 1];
    return true;
}
// Static charge pops an ant beside the head: it scores like an eat, silently
// but for the pop, and leaves the list.
void PopAnt(PlaySession& session, const WalkingAnt& ant) {
    // The position is copied because the ant is destroyed when it leaves the list, and the steps
    // after EatAnt still need it.
    int x = ant.x, y = ant.y;
    EatAnt(session, x, y, GetTile(session.liveMap, x, y), false);
    SetTile(session.liveMap, x, y, Tunnel);
    ChangedCell(session, x, y);
    session.sounds.Play(Sound::StaticPop);
}
}  // namespace

int BiteChance(int difficulty) { return RulesOf(difficulty).biteChance; }
int StraightChance(int difficulty) { return RulesOf(difficulty).straightChance; }
int LarvaPeriodMs(int difficulty) { return RulesOf(difficulty).larvaPeriodMs; }

bool IsActiveAntTile(const PlaySession& session, int t) {
    if (t == BullAnt) return true;
    return (t == Ant || t == PowerAnt) && !IsPowerUpActive(session, AntFreeze);
}

int WalkingAnt::MoveTo(PlaySession& session, int nx, int ny) {
    // Read before the cell is overwritten below: MoveAnts recognises a bite by this value.
    int what = GetTile(session.liveMap, nx, ny);
    // The step is taken from the old x and y, so it has to be worked out before they change.
    lastDx = nx - x;
    lastDy = ny - y;
    SetTile(session.liveMap, x, y, Tunnel);
    ChangedCell(session, x, y);
    x = nx;
    y = ny;
    SetTile(session.liveMap, x, y, static_cast<TileCode>(kind));
    ChangedCell(session, x, y);
    return what;
}

void CreateAnt(PlaySession& session, int x, int y, int kind) {
    auto ant = std::make_unique<WalkingAnt>();
    ant->x = x;
    ant->y = y;
    ant->kind = kind;
    SetTile(session.liveMap, x, y, static_cast<TileCode>(kind));
    session.ants.push_back(std::move(ant));
}

// Empties the list alone; the ants' cells in the live map keep their contents.
void ClearAnts(PlaySession& session) { session.ants.clear(); }

bool RemoveAntAt(PlaySession& session, int x, int y) {
    AntList& ants = session.ants;
    auto it = std::find_if(ants.begin(), ants.end(), [&](const auto& a) { return a->x == x && a->y == y; });
    if (it == ants.end()) return false;
    // Erasing keeps the creation order and moves later ants down one index. The map cell is left
    // to the caller.
    ants.erase(it);
    return true;
}

void MoveAnts(PlaySession& session) {
    PlayState& play = session.play;
    AntList& ants = session.ants;
    // Taken once, so each ant of this step is measured against the same head. The path must not be
    // empty; ResetTongue leaves the root in it.
    const MapCell head = session.tongue.back();
    size_t i = 0;
    // The size and the flag are read again on each turn, because popping an ant shortens the list.
    while (i < ants.size() && !play.stageComplete) {
        WalkingAnt& ant = *ants[i];
        if (!IsActiveAntTile(session, ant.kind)) {
            ++i;
            continue;
        }
        int dx = head.x - ant.x;
        int dy = head.y - ant.y;
        int distance = std::abs(dx) + std::abs(dy);
        MapCell target = {0, 0};
        bool moves = false;
        // The reach includes its limit: an ant 6 columns and 4 rows away is at distance 10 and is
        // pulled, while one at 6 and 5 walks at random.
        bool pulled = IsPowerUpActive(session, StaticCharge) && distance <= kStaticReach;
        if (pulled && distance == 1) {
            PopAnt(session, ant);
            continue;  // the next ant now has index i
        }
        if (pulled) moves = PullTarget(session, ant, dx, dy, target);
        else moves = WalkTarget(session, ant, ScanNeighbours(session, ant, head), target);
        if (play.stageComplete) break;
        // Only the random walk can lead onto Tongue. The ant already stands in the bitten cell
        // when LoseLife runs.
        if (moves && ant.MoveTo(session, target.x, target.y) == Tongue) {
            session.sounds.Play(Sound::AntBite);
            LoseLife(session);
        }
        ++i;
    }
}

bool HatchLarva(PlaySession& session) {
    PlayState& play = session.play;
    LarvaList& larvae = session.larvae;
    // With nothing to hatch or the limit reached, true makes RunLarvae use up a whole period
    // instead of retrying soon.
    if (larvae.empty() || play.hatchedCount >= kMaxHatchedAnts) return true;
    int count = static_cast<int>(larvae.size());
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = i;
    // A draw for every place but the last, even when its range is one.
    for (int i = 0; i <= count - 2; ++i) {
        int j = i + session.random.Int(count - i - 1);
        if (j != i) std::swap(order[i], order[j]);
    }
    // The first larva in this order with a tunnel cell beside it hatches one ant and ends the
    // call; a walled-in larva passes the turn on. The larva stays in the list and can hatch again.
    for (int index : order) {
        const MapCell larva = larvae[index];
        for (const Step& step : kHatchScan) {
            int x = larva.x + step.dx, y = larva.y + step.dy;
            if (!IsTunnel(session, x, y)) continue;
            ++play.hatchedCount;
            CreateAnt(session, x, y, Ant);
            ChangedCell(session, x, y);
            return true;
        }
    }
    return false;
}

void RunLarvae(PlaySession& session, int dt) {
    PlayState& play = session.play;
    // A larvaPeriod of 0 turns hatching off. During Ant Freeze the timer keeps its value and goes
    // on from there afterwards.
    if (play.larvaPeriod == 0 || session.larvae.empty() || IsPowerUpActive(session, AntFreeze)) return;
    play.larvaTimer += dt;
    if (play.larvaTimer < play.larvaPeriod) return;
    // No room now: try again after one ant step rather than a whole period.
    play.larvaTimer -= HatchLarva(session) ? play.larvaPeriod : play.antStepPeriod;
}
