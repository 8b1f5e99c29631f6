// test_play_frame.cpp -- the rules of play on their own: a stage played with no screen ends as the drawn one does.
#include "play_fixture.h"

#include <cstdio>
#include <sstream>

#include "rules/ants.h"
#include "rules/flying_texts.h"
#include "audio/sound_table.h"
#include "rules/play_frame.h"

namespace {
constexpr int kFrameMs = 16;

// A player's hands on stage 5, the busiest of the first scene (a step takes
// 95 ms, six frames): down out of the root into the top gallery, right and
// down the shaft to the middle gallery, a rest there among the ants; back to
// the root; then left along the top gallery and down the western shaft, and
// another rest.
constexpr int kStage = 5;
struct Hold {
    int frames;
    Direction direction;
};
constexpr Hold kScript[] = {
    {14, DirectionDown},  {32, DirectionRight}, {26, DirectionDown},  {600, DirectionNone},
    {250, DirectionRetract}, {14, DirectionDown}, {62, DirectionLeft}, {26, DirectionDown},
    {20, DirectionRight}, {600, DirectionNone}, {250, DirectionRetract},
};

// What the arrow keys and space do to the rules, as the play mode applies them.
void Steer(Direction direction) {
    GetPlayState().direction = direction;
    if (direction != DirectionNone) SetTongueSpeed(Game(), direction == DirectionRetract ? kRetractPeriodMs : kExtendPeriodMs);
}

// Everything of the game a player could tell apart, in one line.
std::string StateOfPlay() {
    const PlayState& play = GetPlayState();
    const GameRecord& record = GetGameRecord();
    std::ostringstream out;
    out << "score " << record.score << " lives " << play.lives << " stage " << record.stage << " bonus "
        << play.bonusTimer << " dying " << play.deathTimer << " complete " << play.stageComplete << " texts "
        << FlyingTextCount(Game()) << " tongue";
    for (const MapCell& cell : Game().tongue) out << ' ' << cell.x << ',' << cell.y;
    out << " ants";
    for (const auto& ant : Game().ants) out << ' ' << ant->x << ',' << ant->y;
    out << " map ";
    for (int y = 0; y < kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x) out << static_cast<char>('0' + GetTile(Game().liveMap, x, y) % 64);
    return out.str();
}

// Plays the script; frame runs one frame of kFrameMs.
template <typename Frame>
std::string PlayScript(Frame frame) {
    std::string states;
    for (const Hold& hold : kScript) {
        Steer(hold.direction);
        for (int i = 0; i < hold.frames; ++i) frame();
        states += StateOfPlay() + "\n";
    }
    return states;
}
}  // namespace

class PlayFrameTest : public PlayTest {};

TEST_F(PlayFrameTest, AStagePlayedWithNoScreenEndsExactlyAsTheDrawnOneDoes) {
    // The rules alone, in a process whose video is shut down: nothing may draw.
    // Both runs give the same states after every hold, and the same sounds.
    // Both runs draw the same random numbers: the child is a program of its own.
    const int kSeed = 4242;
    sound.Clear();
    FatalOutcome alone = RunFatal([this] {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_screen = nullptr;
        SeedRandom(kSeed);
        ::StartGame(Game(), GameNormal, kStage);
        std::string states = PlayScript([] {
            RunPlayFrame(Game(), kFrameMs);
            Game().changes.clear();  // what would have been drawn
            PlaySoundCues(Game().sounds);  // what the play mode plays after the rules
        });
        states += sound.Joined();
        std::fputs(states.c_str(), stdout);
        std::fflush(stdout);
        _exit(0);
    });
    ASSERT_EQ(alone.exitStatus, 0) << alone.errors;

    // The same hands on the play mode, which draws every frame.
    SeedRandom(kSeed);
    GetGameMode()->NewGameAt(g_screen, GameNormal, kStage);
    std::string drawn = PlayScript([] { GetGameMode()->Update(g_screen, kFrameMs); });
    drawn += sound.Joined();

    EXPECT_EQ(alone.output, drawn);
    // The script is a real game: ants were eaten and an ant bit.
    EXPECT_TRUE(sound.Contains("play sound/sndAntBite.ogg")) << sound.Joined();
    EXPECT_GT(GetGameRecord().score, 0);
    EXPECT_EQ(GetPlayState().lives, 4);
}
