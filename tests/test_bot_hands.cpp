// test_bot_hands.cpp -- the bot's human hands: late eyes, a hand with a pace of its own, the ants' pace felt by
// watching, and a whole game played through the stage summaries with lives and score carried over.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bot/headless_game.h"
#include "bot/human_hands.h"
#include "bot/human_run.h"

namespace {
Sight Look(Uint32 now) {
    Sight s;
    for (TileCode& c : s.cells) c = Dirt;
    s.now = now;
    return s;
}

int Cell(int x, int y) { return y * kMapWidth + x; }

TEST(BotHands, KeyPressesWaitForTheHandButLettingGoIsAtOnce) {
    HandsSettings settings;
    settings.keyIntervalMs = 120;
    settings.jitterMs = 0;
    KeyHand hand(settings);
    struct Step {
        Uint32 at;
        SDLKey wanted, held;
    };
    const Step steps[] = {
        {0, SDLK_DOWN, SDLK_DOWN},         // the first press is free
        {50, SDLK_RIGHT, SDLK_UNKNOWN},    // too soon: the finger has left Down, Right is not pressed yet
        {100, SDLK_RIGHT, SDLK_UNKNOWN},
        {120, SDLK_RIGHT, SDLK_RIGHT},     // the interval has passed
        {130, SDLK_UNKNOWN, SDLK_UNKNOWN}, // letting go never waits
        {140, SDLK_SPACE, SDLK_UNKNOWN},   // ... but the next press does
        {240, SDLK_SPACE, SDLK_SPACE},
        {250, SDLK_SPACE, SDLK_SPACE},     // holding on is no new press
    };
    for (const Step& s : steps) EXPECT_EQ(hand.Press(s.wanted, s.at), s.held) << "at " << s.at << " ms";
}

// The gaps between presses when the bot wants a new key every frame.
std::vector<Uint32> PressGaps(unsigned seed) {
    HandsSettings settings;
    settings.keyIntervalMs = 120;
    settings.jitterMs = 40;
    settings.seed = seed;
    KeyHand hand(settings);
    std::vector<Uint32> pressedAt;
    SDLKey keys[2] = {SDLK_LEFT, SDLK_RIGHT};
    SDLKey held = SDLK_UNKNOWN;
    for (Uint32 t = 0; t < 20000; ++t) {
        SDLKey now = hand.Press(keys[pressedAt.size() % 2], t);
        if (now != SDLK_UNKNOWN && now != held) pressedAt.push_back(t);
        held = now;
    }
    std::vector<Uint32> gaps;
    for (size_t i = 1; i < pressedAt.size(); ++i) gaps.push_back(pressedAt[i] - pressedAt[i - 1]);
    return gaps;
}

TEST(BotHands, PressesComeEveryIntervalGiveOrTakeTheJitterDrawnFromTheSeed) {
    std::vector<Uint32> gaps = PressGaps(7);
    ASSERT_GT(gaps.size(), 100u);
    Uint32 shortest = gaps[0], longest = gaps[0];
    for (Uint32 g : gaps) {
        shortest = std::min(shortest, g);
        longest = std::max(longest, g);
    }
    EXPECT_GE(shortest, 80u);
    EXPECT_LE(longest, 160u);
    EXPECT_LE(shortest, 90u) << "the jitter should reach near its low end";
    EXPECT_GE(longest, 150u) << "the jitter should reach near its high end";
    EXPECT_EQ(gaps, PressGaps(7)) << "the same seed, the same hand";
    EXPECT_NE(gaps, PressGaps(8));
}

TEST(BotHands, TheEyesHandOnTheNewestLookThatIsOldEnough) {
    DelayedSight eyes(300);
    for (Uint32 t = 0; t <= 1000; t += 16) {
        eyes.See(Look(t));
        Uint32 seen = eyes.Seen(t).now;
        if (t < 300) EXPECT_EQ(seen, 0u) << "before anything is 300 ms old, the first look";
        else EXPECT_EQ(seen, (t - 300) / 16 * 16) << "at " << t;
    }
}

TEST(BotHands, ThePlayerSeesTheAntsLateButTheTongueWhereTheHandHasPutIt) {
    Sight late = Look(0), current = Look(300);
    late.tongue = {{24, 0}, {24, 1}, {24, 2}};
    current.tongue = {{24, 0}, {25, 0}};
    for (const MapCell& c : late.tongue) late.cells[Cell(c.x, c.y)] = Tongue;
    for (const MapCell& c : current.tongue) current.cells[Cell(c.x, c.y)] = Tongue;
    late.cells[Cell(30, 5)] = Ant;     // where the ant was
    current.cells[Cell(31, 5)] = Ant;  // where it is now: not seen yet
    current.stageWon = true;
    Sight view = PlayersView(late, current);
    EXPECT_EQ(view.cells[Cell(30, 5)], Ant);
    EXPECT_EQ(view.cells[Cell(31, 5)], Dirt);
    EXPECT_EQ(view.cells[Cell(24, 2)], Tunnel) << "pulled back since";
    EXPECT_EQ(view.cells[Cell(25, 0)], Tongue);
    ASSERT_EQ(view.tongue.size(), 2u);
    EXPECT_EQ(view.tongue.back().x, 25);
    EXPECT_EQ(view.now, 0u) << "the time of what was seen";
    EXPECT_TRUE(view.stageWon);
}

// One ant pacing a corridor on a beat of paceMs, looked at every frameMs;
// every third beat it stands still, and dyingFrom..dyingTo the tongue dies.
int FeltPace(int paceMs, int frameMs, Uint32 dyingFrom = 0, Uint32 dyingTo = 0) {
    PaceWatch watch(350);
    int x = 10, dir = 1, beat = 0;
    Uint32 antClock = 0;
    Sight s = Look(0);
    for (int c = 5; c < 20; ++c) s.cells[Cell(c, 3)] = Tunnel;
    s.cells[Cell(x, 3)] = Ant;
    for (Uint32 t = 0; t < 12000; t += frameMs) {
        bool dying = t >= dyingFrom && t < dyingTo;
        if (!dying) antClock += frameMs;  // the ants' clock stands still while dying
        if (antClock >= static_cast<Uint32>(paceMs)) {
            antClock -= paceMs;  // at most one step a frame, as the game steps them
            if (++beat % 3 != 0) {
                if (x + dir < 5 || x + dir >= 20) dir = -dir;
                s.cells[Cell(x, 3)] = Tunnel;
                x += dir;
                s.cells[Cell(x, 3)] = Ant;
            }
        }
        s.now = t;
        s.dying = dying;
        watch.Watch(s);
        watch.Watch(s);  // the same look twice changes nothing
    }
    return watch.PaceMs();
}

TEST(BotHands, TheAntsPaceIsFeltByWatchingThem) {
    struct Case {
        int paceMs, frameMs;
    };
    for (Case c : {Case{700, 16}, Case{500, 33}, Case{485, 25}, Case{350, 10}, Case{400, 33}}) {
        EXPECT_NEAR(FeltPace(c.paceMs, c.frameMs), c.paceMs, c.frameMs / 2 + 1)
            << c.paceMs << " ms at frames of " << c.frameMs;
    }
    EXPECT_NEAR(FeltPace(500, 16, 3000, 4500), 500, 9) << "the death pause is not a slow beat";
    EXPECT_EQ(PaceWatch(350).PaceMs(), 350) << "before any beat, the guess";
}

// A whole game from stage 46 on Easy with quick hands: one entry per stage,
// lives and score running on from stage to stage.
TEST(BotHands, AWholeGameCarriesLivesAndScoreThroughTheSummaries) {
    HeadlessGame game;
    HandsSettings hands;
    hands.reactionMs = 200;
    std::vector<HandRun> runs = PlayCampaignByHand(game, 46, GameEasy, 16, 10 * 60 * 1000, hands);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().score, runs.front().result.points);
    EXPECT_GE(runs.front().livesAfter, 6 - runs.front().result.livesLost) << "Easy starts with six lives";
    for (size_t i = 1; i < runs.size(); ++i) {
        const HandRun &before = runs[i - 1], &now = runs[i];
        EXPECT_EQ(now.result.stage, before.result.stage + 1);
        EXPECT_TRUE(before.result.won) << "only a won stage leads on";
        EXPECT_EQ(now.score, before.score + now.result.points) << "stage " << now.result.stage;
        EXPECT_GE(now.livesAfter, before.livesAfter - now.result.livesLost) << "stage " << now.result.stage;
    }
    const HandRun& last = runs.back();
    EXPECT_TRUE(last.result.stage == 50 || !last.result.won) << "the game goes on while stages are won";
}
}  // namespace
