// planner.cpp -- routing the tongue, choosing what to eat next, and keeping its sides out of the ants' reach.
#include "bot/planner.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <queue>

namespace {
constexpr int kInf = INT_MAX / 4;
constexpr int kLatencyMs = 32;       // a pushed key steers the tongue from the frame after next
constexpr int kSteadyIconMs = 2000;  // a steady power-up icon has at least this much left
constexpr int kStaticReachCells = 10;
constexpr int kNearMs = 500;         // creatures this close along the route are eaten first
constexpr int kItemDetourMs = 1600;
constexpr int kCulpritReachMs = 1500;  // an ant in the way is hunted down only this close  // protective power-ups this close are fetched before the queen
constexpr int kBaseMarginMs = 40;
constexpr int kCautionStepMs = 150;  // more room after each life lost
constexpr int kPatienceMs = 3000;    // waiting longer than this, the bot takes more risk
constexpr int kMaxTargetsTried = 24;
constexpr int kExtendMs = 95, kRetractMs = 45;

constexpr int kDx[4] = {-1, 1, 0, 0};
constexpr int kDy[4] = {0, 0, -1, 1};

int Index(int x, int y) { return y * kMapWidth + x; }
int Col(int i) { return i % kMapWidth; }
int Row(int i) { return i / kMapWidth; }
int Neighbour(int i, int k) {
    int x = Col(i) + kDx[k], y = Row(i) + kDy[k];
    return InsideMap(x, y) ? Index(x, y) : -1;
}

bool TongueCanEnter(TileCode t) {
    return t == Tunnel || IsCreatureTile(t) || t == Token || IsItemTile(t) || IsCommentTile(t);
}
bool IsWalkingAnt(TileCode t) { return t == Ant || t == PowerAnt || t == BullAnt; }
bool IsEdible(TileCode t) { return IsWalkingAnt(t) || t == Larva; }
bool IsProtective(TileCode t) { return t == SteelItem || t == FreezeItem || t == StaticItem; }

int RoundUp(int ms, int frameMs) { return (ms + frameMs - 1) / frameMs * frameMs; }

SDLKey KeyTowards(int from, int to) {
    if (Col(to) > Col(from)) return SDLK_RIGHT;
    if (Col(to) < Col(from)) return SDLK_LEFT;
    return Row(to) > Row(from) ? SDLK_DOWN : SDLK_UP;
}

std::vector<int> PathIndices(const Sight& s) {
    std::vector<int> path;
    for (const MapCell& c : s.tongue) path.push_back(Index(c.x, c.y));
    return path;
}
}  // namespace

struct Planner::Routes {
    std::vector<int> cost, parent;
    std::vector<int> branch;  // the tongue cell (index on the path) the route leaves from
    std::vector<char> onTongue;
    std::vector<int> path;
    int extendMs = 0, retractMs = 0;
};

void Planner::Begin(const Sight& first, int antStepMs, int frameMs, bool) {
    prev_ = first;
    hasPrev_ = true;
    antStepMs_ = antStepMs;
    frameMs_ = frameMs;
    lastAntStep_ = first.now;  // the ants' clock starts with the stage
    startMs_ = first.now;
    lastProgress_ = first.now;
    lastLength_ = first.tongue.size();
}

void Planner::LifeLost() { ++caution_; }

void Planner::TrackAntClock(const Sight& s) {
    if (hasPrev_ && AntsStepped(prev_, s)) lastAntStep_ = s.now;
}

// The earliest the next ant step can come: the beat may slip by a frame.
Uint32 Planner::NextAntStep(Uint32 now) const {
    Uint32 t = lastAntStep_ + antStepMs_;
    while (t + frameMs_ <= now) t += antStepMs_;
    Uint32 early = t - frameMs_;
    return early > now ? early : now;
}

int Planner::MarginMs(Uint32 now) const {
    int margin = kBaseMarginMs + caution_ * kCautionStepMs;
    int waited = static_cast<int>(now - lastProgress_) - kPatienceMs;
    if (waited > 0) margin -= waited / 8;
    return std::max(margin, -antStepMs_ / 2);
}

int Planner::Slack(const Sight& s, const std::vector<int>& path, Uint32 doneMs, int* culprit, bool finishing) const {
    std::vector<char> onTongue(kMapCells, 0);
    for (int c : path) onTongue[c] = 1;
    const int head = path.back();
    auto walkable = [&](int c) {
        return c >= 0 && !onTongue[c] && (s.cells[c] == Tunnel || s.cells[c] == Tongue || IsWalkingAnt(s.cells[c]));
    };
    // Ant steps until some ant could stand in each cell.
    std::vector<int> steps(kMapCells, kInf);
    std::vector<int> origin(kMapCells, -1);  // the ant whose steps reached the cell first
    std::vector<std::vector<int>> layers(1);
    int frozenSteps = s.steady[AntFreeze] ? (kSteadyIconMs + antStepMs_ - 1) / antStepMs_ : 0;
    for (int c = 0; c < kMapCells; ++c) {
        if (!IsWalkingAnt(s.cells[c]) || onTongue[c]) continue;
        if (s.steady[StaticCharge] && std::abs(Col(c) - Col(head)) + std::abs(Row(c) - Row(head)) <= kStaticReachCells)
            continue;  // pulled to the head and popped, never biting
        int start = s.cells[c] != BullAnt && s.frozen ? frozenSteps : 0;
        if (static_cast<int>(layers.size()) <= start) layers.resize(start + 1);
        steps[c] = start;
        origin[c] = c;
        layers[start].push_back(c);
    }
    for (size_t d = 0; d < layers.size(); ++d) {
        for (size_t j = 0; j < layers[d].size(); ++j) {
            int c = layers[d][j];
            if (steps[c] != static_cast<int>(d)) continue;
            for (int k = 0; k < 4; ++k) {
                int n = Neighbour(c, k);
                if (!walkable(n) || steps[n] <= static_cast<int>(d) + 1) continue;
                steps[n] = static_cast<int>(d) + 1;
                origin[n] = origin[c];
                if (layers.size() <= d + 1) layers.resize(d + 2);
                layers[d + 1].push_back(n);
            }
        }
    }
    const bool fast = s.steady[FastTongue];
    const int retractMs = RoundUp(fast ? kRetractMs * 2 / 3 : kRetractMs, frameMs_);
    const Uint32 next = NextAntStep(s.now);
    int slack = kInf;
    const int len = static_cast<int>(path.size());
    for (int i = 0; i + 1 < len; ++i) {
        int nearest = kInf, from = -1;
        for (int k = 0; k < 4; ++k) {
            int n = Neighbour(path[i], k);
            if (n >= 0 && n != head && walkable(n) && steps[n] < nearest) {
                nearest = steps[n];
                from = origin[n];
            }
        }
        if (nearest == kInf) continue;
        long bite = static_cast<long>(next) + static_cast<long>(nearest) * antStepMs_;
        if (s.steady[SteelTongue]) bite = std::max(bite, static_cast<long>(s.now) + kSteadyIconMs);
        // Finishing, the stage is won at doneMs: no pulling back needed.
        long retracts = finishing ? 0 : static_cast<long>(len - 1 - i) * retractMs;
        long need = static_cast<long>(doneMs) + kLatencyMs + reactionMs_ + retracts;
        int cellSlack = static_cast<int>(std::max(bite - need, static_cast<long>(-kInf)));
        if (cellSlack < slack) {
            slack = cellSlack;
            if (culprit) *culprit = from;
        }
    }
    return slack;
}

Planner::Routes Planner::Route(const Sight& s, bool dig) const {
    Routes r;
    r.path = PathIndices(s);
    r.cost.assign(kMapCells, kInf);
    r.parent.assign(kMapCells, -1);
    r.branch.assign(kMapCells, -1);
    r.onTongue.assign(kMapCells, 0);
    const bool fast = s.steady[FastTongue];
    r.extendMs = RoundUp(fast ? kExtendMs * 2 / 3 : kExtendMs, frameMs_);
    r.retractMs = RoundUp(fast ? kRetractMs * 2 / 3 : kRetractMs, frameMs_);
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    const int len = static_cast<int>(r.path.size());
    for (int i = 0; i < len; ++i) {
        r.onTongue[r.path[i]] = 1;
        r.cost[r.path[i]] = (len - 1 - i) * r.retractMs;
        r.branch[r.path[i]] = i;
        open.push({r.cost[r.path[i]], r.path[i]});
    }
    while (!open.empty()) {
        auto [cost, c] = open.top();
        open.pop();
        if (cost != r.cost[c]) continue;
        if (s.cells[c] == Queen && !r.onTongue[c]) continue;  // reaching her ends the stage
        for (int k = 0; k < 4; ++k) {
            int n = Neighbour(c, k);
            if (n < 0 || r.onTongue[n] || !(TongueCanEnter(s.cells[n]) || (dig && s.cells[n] == Dirt))) continue;
            int nc = cost + r.extendMs;
            if (nc >= r.cost[n]) continue;
            r.cost[n] = nc;
            r.parent[n] = c;
            r.branch[n] = r.branch[c];
            open.push({nc, n});
        }
    }
    return r;
}

// The cells from the tongue to target, in the order the tongue would enter them.
std::vector<int> Planner::RouteCells(const Routes& r, int target) const {
    std::vector<int> cells;
    for (int c = target; !r.onTongue[c]; c = r.parent[c]) cells.push_back(c);
    std::reverse(cells.begin(), cells.end());
    return cells;
}

bool Planner::QueenReachable(const Sight& s, const Routes& r) const {
    for (int c = 0; c < kMapCells; ++c)
        if (s.cells[c] == Queen && r.cost[c] < kInf) return true;
    return false;
}

// What to go for, best first: creatures right ahead of the head, a protective power-up
// close by, the queen, then whatever else can be eaten or collected.
std::vector<Planner::Target> Planner::Targets(const Sight& s, const Routes& r) const {
    std::vector<Target> list;
    bool queenSeen = false, queenOnMap = false;
    const int headIndex = static_cast<int>(r.path.size()) - 1;
    for (int c = 0; c < kMapCells; ++c) {
        queenOnMap = queenOnMap || s.cells[c] == Queen;
        if (r.cost[c] >= kInf || r.onTongue[c]) continue;
        TileCode t = s.cells[c];
        int cost = r.cost[c];
        bool ahead = r.branch[c] == headIndex && cost <= kNearMs;
        if (t == Queen) {
            queenSeen = true;
            list.push_back({kRankQueen, cost, c});
        } else if (IsEdible(t)) {
            list.push_back({ahead ? kRankAhead : kRankElsewhere, cost, c});
        } else if (IsProtective(t)) {
            list.push_back({cost <= kItemDetourMs ? kRankProtection : kRankElsewhere, cost, c});
        } else if (t == DrillItem) {
            list.push_back({kRankElsewhere, cost, c});
        } else if (t == Token || t == ExtraLifeItem || t == FastItem || t == PauseItem) {
            list.push_back({ahead ? kRankAhead : kRankElsewhere, cost, c});
        }
    }
    // Without a queen (the bonus stage) the tokens are the point; with one
    // that no walk reaches, the drill is the way.
    if (!queenOnMap)
        for (Target& c : list) c.rank = kRankAhead;
    else if (!queenSeen)
        for (Target& c : list)
            if (s.cells[c.cell] == DrillItem) c.rank = kRankQueen;
    std::sort(list.begin(), list.end(), [](const Target& a, const Target& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.cost < b.cost;
    });
    return list;
}

void Planner::Note(const Sight& s, const char* what, int target, int slack, int margin) {
    if (!trace_) return;
    std::string line = std::string(what) + " " + (target >= 0 ? kTileLegend[s.cells[target]] : '-');
    if (line == lastNote_) return;
    lastNote_ = line;
    const MapCell& h = s.Head();
    std::fprintf(stderr, "%7.2f  head %2d,%2d len %3zu  %-12s target %c %2d,%2d  slack %6d margin %5d\n",
                 (s.now - startMs_) / 1000.0, h.x, h.y, s.tongue.size(), what,
                 target >= 0 ? kTileLegend[s.cells[target]] : '-', target >= 0 ? Col(target) : -1,
                 target >= 0 ? Row(target) : -1, slack > 99999 ? 99999 : slack, margin);
}

SDLKey Planner::Decide(const Sight& s, bool& tapComment) {
    tapComment = false;
    TrackAntClock(s);
    const int previousScore = prev_.score;
    prev_ = s;
    if (s.commentShowing) {
        tapComment = true;
        return SDLK_SPACE;
    }
    if (s.dying || s.stageWon) return SDLK_UNKNOWN;
    if (s.tongue.size() > lastLength_ || s.score != previousScore) lastProgress_ = s.now;
    lastLength_ = s.tongue.size();

    // It digs only towards a queen that no walk reaches, and only while the
    // drill's icon is steady.
    Routes r = Route(s, false);
    if (s.steady[TongueDrill] && !QueenReachable(s, r)) r = Route(s, true);
    const std::vector<int>& path = r.path;
    const int head = path.back();
    for (int k = 0; k < 4; ++k) {
        int n = Neighbour(head, k);
        if (n >= 0 && s.cells[n] == Queen) {
            Note(s, "queen", n, 0, 0);
            return KeyTowards(head, n);  // eating her ends the stage at once
        }
    }
    const int margin = MarginMs(s.now);
    const int stay = Slack(s, path, s.now);
    // Off the way to the queen only when waiting has gone on too long; else
    // only after the ants that stand in the way.
    const bool roaming = static_cast<int>(s.now - lastProgress_) > kPatienceMs;
    Attempt best;
    std::vector<int> culprits;
    bool first = true;
    int tried = 0;
    for (const Target& t : Targets(s, r)) {
        if (t.rank == kRankElsewhere && !roaming) break;
        if (++tried > kMaxTargetsTried) break;
        int culprit = -1;
        SDLKey key = TryTarget(s, r, t.cell, first, stay, margin, best, &culprit);
        if (key != SDLK_UNKNOWN) return key;
        if (culprit >= 0 && std::find(culprits.begin(), culprits.end(), culprit) == culprits.end())
            culprits.push_back(culprit);
        first = false;
    }
    for (int culprit : culprits) {
        // One far off is not worth the trip: the tongue would only swing
        // between it and the way on.
        if (r.cost[culprit] > kCulpritReachMs || r.onTongue[culprit]) continue;
        SDLKey key = TryTarget(s, r, culprit, true, stay, margin, best, nullptr);
        if (key != SDLK_UNKNOWN) return key;
    }
    if (stay >= margin || path.size() == 1) {
        Note(s, "wait", -1, stay, margin);
        return SDLK_UNKNOWN;
    }
    std::vector<int> shorter(path.begin(), path.end() - 1);
    int back = Slack(s, shorter, s.now + r.retractMs);
    Note(s, best.slack > back ? "dash" : "retreat", -1, std::max(back, best.slack), margin);
    return best.slack > back ? best.key : SDLK_SPACE;
}

// The first move towards target when it is safe enough: a step from the head,
// or (mayRetract) pulling back towards the branch the route leaves from.
SDLKey Planner::TryTarget(const Sight& s, const Routes& r, int target, bool mayRetract, int stay, int margin,
                          Attempt& best, int* culprit) {
    const std::vector<int>& path = r.path;
    const int head = path.back();
    int c = target;
    while (!r.onTongue[r.parent[c]]) c = r.parent[c];
    if (r.parent[c] == head) {
        std::vector<int> grown = path;
        grown.push_back(c);
        int slack = Slack(s, grown, s.now + r.extendMs, culprit);
        if (slack >= margin) {
            Note(s, "extend", target, slack, margin);
            return KeyTowards(head, c);
        }
        // Near the queen it may be safe to run for her: no ant could bite the
        // tongue laid all the way to her before she is eaten.
        if (s.cells[target] == Queen) {
            std::vector<int> whole = path;
            for (int cell : RouteCells(r, target)) whole.push_back(cell);
            whole.pop_back();  // entering her ends the stage
            int dash = Slack(s, whole, s.now + r.cost[target], nullptr, true);
            if (dash >= margin) {
                Note(s, "run", target, dash, margin);
                return KeyTowards(head, c);
            }
        }
        if (slack > best.slack) {
            best.slack = slack;
            best.key = KeyTowards(head, c);
        }
        return SDLK_UNKNOWN;
    }
    if (!mayRetract) return SDLK_UNKNOWN;
    std::vector<int> shorter(path.begin(), path.end() - 1);
    int slack = Slack(s, shorter, s.now + r.retractMs);
    if (slack >= margin || slack >= stay) {
        Note(s, "switch", target, slack, margin);
        return SDLK_SPACE;
    }
    return SDLK_UNKNOWN;
}
