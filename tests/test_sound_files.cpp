// test_sound_files.cpp -- every sound the game can ask for is in data/sound/, loads as the game loads it, is
// neither silent nor clipped, sits at the common level, and loops without a seam where it loops.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Kind { Effect, Music };

struct SoundFile {
    const char* name;   // as the game asks for it, relative to the data folder
    Kind kind;
    bool loops;         // played over and over: the end must run straight into the start
    double minSeconds;
    double maxSeconds;
    const char* title;  // a piece's title, as the credits list it
};

// Every sound file the game plays, in one place.
const SoundFile kSoundFiles[] = {
    {"sound/sndTitle.ogg", Kind::Music, true, 40, 120, "Snufflewick Stomp"},
    {"sound/sndScene1.ogg", Kind::Music, true, 40, 120, "Barnyard Breakfast"},
    {"sound/sndScene2.ogg", Kind::Music, true, 40, 120, "Savanna Sunrise"},
    {"sound/sndScene3.ogg", Kind::Music, true, 40, 120, "Canopy Drums"},
    {"sound/sndScene4.ogg", Kind::Music, true, 40, 120, "Sands of the Sphinx"},
    {"sound/sndScene5.ogg", Kind::Music, true, 40, 120, "Snowbound Waltz"},
    {"sound/sndScene6.ogg", Kind::Music, true, 40, 120, "Bubbles Below"},
    {"sound/sndScene7.ogg", Kind::Music, true, 40, 120, "Subway Swing"},
    {"sound/sndScene8.ogg", Kind::Music, true, 40, 120, "Echoes in the Dark"},
    {"sound/sndScene9.ogg", Kind::Music, true, 40, 120, "Red Planet Picnic"},
    {"sound/sndScene10.ogg", Kind::Music, true, 40, 120, "March of the Colony"},
    {"sound/sndSceneBonus.ogg", Kind::Music, true, 40, 120, "Token Rush"},
    {"sound/sndEndScene.ogg", Kind::Music, false, 4, 15, "Stage Clear Fanfare"},
    {"sound/sndWinGame.ogg", Kind::Music, true, 40, 120, "Nubby's Feast"},
    {"sound/sndLoseGame.ogg", Kind::Music, true, 40, 120, "Empty Tummy"},
    {"sound/sndBackup.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndEatAnt0.ogg", Kind::Effect, false, 0.05, 0.4, nullptr},
    {"sound/sndEatAnt1.ogg", Kind::Effect, false, 0.05, 0.4, nullptr},
    {"sound/sndEatAnt2.ogg", Kind::Effect, false, 0.05, 0.4, nullptr},
    {"sound/sndEatAnt3.wav", Kind::Effect, false, 0.05, 0.4, nullptr},
    {"sound/sndEatAnt4.ogg", Kind::Effect, false, 0.05, 0.4, nullptr},
    {"sound/sndEatAnt5.ogg", Kind::Effect, false, 0.05, 0.4, nullptr},
    {"sound/sndEatAnt6.ogg", Kind::Effect, false, 0.05, 0.4, nullptr},
    {"sound/sndEatBonus.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndEatQueen.ogg", Kind::Effect, false, 0.05, 2.0, nullptr},
    {"sound/sndAntBite.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndDrillHitRock.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndStaticPop.wav", Kind::Effect, false, 0.05, 1.0, nullptr},
    {"sound/sndExtraLife.ogg", Kind::Effect, false, 0.05, 2.0, nullptr},
    {"sound/sndSteelIn.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndSteelOut.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndFastIn.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndFastOut.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndFreezeIn.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndFreezeOut.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndStaticIn.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndStaticOut.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndDrillIn.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndDrillMid.ogg", Kind::Effect, true, 0.2, 2.0, nullptr},
    {"sound/sndDrillOut.ogg", Kind::Effect, false, 0.05, 1.5, nullptr},
    {"sound/sndBonusPause.ogg", Kind::Effect, true, 0.2, 4.0, nullptr},
    {"sound/sndMouseEnter.wav", Kind::Effect, false, 0.02, 0.3, nullptr},
    {"sound/sndMouseClick.wav", Kind::Effect, false, 0.02, 0.3, nullptr},
};

constexpr int kRate = 22050;  // the game's mixer: 22050 Hz, 16-bit, stereo
constexpr int kChannels = 2;

// A file decoded whole into the mixer's format, the way a sample is loaded.
struct Decoded {
    std::vector<int16_t> samples;  // interleaved left, right
    size_t Frames() const { return samples.size() / kChannels; }
    double Seconds() const { return double(Frames()) / kRate; }
};

bool Decode(const std::string& name, Decoded& out) {
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(name.c_str(), "rb"), 1);
    if (!chunk) return false;
    const int16_t* data = reinterpret_cast<const int16_t*>(chunk->abuf);
    out.samples.assign(data, data + chunk->alen / sizeof(int16_t));
    Mix_FreeChunk(chunk);
    return true;
}

double Db(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude / 32768.0) : -200.0; }

// RMS (dB full scale) of frames [begin, end), both channels.
double RmsDb(const Decoded& d, size_t begin, size_t end) {
    double sum = 0;
    for (size_t i = begin * kChannels; i < end * kChannels; ++i) sum += double(d.samples[i]) * d.samples[i];
    size_t n = (end - begin) * kChannels;
    return n ? Db(std::sqrt(sum / n)) : -200.0;
}

// The loudest 50 ms of the file: how loud an effect sounds.
double LoudestWindowDb(const Decoded& d) {
    const size_t window = kRate / 20;
    if (d.Frames() <= window) return RmsDb(d, 0, d.Frames());
    double best = -200.0;
    for (size_t at = 0; at + window <= d.Frames(); at += window / 4) best = std::max(best, RmsDb(d, at, at + window));
    return best;
}

int PeakOf(const Decoded& d) {
    int peak = 0;
    for (int16_t v : d.samples) peak = std::max(peak, std::abs(int(v)));
    return peak;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class SoundFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(chdir(SNUFFLEWICK_DATA_DIR), 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // the mixer is real; the sound card is not needed
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16LSB, kChannels, 1024), 0) << Mix_GetError();
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        ASSERT_EQ(rate, kRate);
        ASSERT_EQ(format, AUDIO_S16LSB);
        ASSERT_EQ(channels, kChannels);
    }
    void TearDown() override {
        Mix_CloseAudio();
        SDL_Quit();
    }

    // Decodes every file of the table once per test (the pieces are the slow part).
    const Decoded& Get(const SoundFile& file) {
        for (auto& [name, decoded] : cache_)
            if (name == file.name) return decoded;
        cache_.emplace_back(file.name, Decoded{});
        EXPECT_TRUE(Decode(file.name, cache_.back().second)) << file.name << ": " << Mix_GetError();
        return cache_.back().second;
    }

private:
    std::vector<std::pair<std::string, Decoded>> cache_;
};

TEST_F(SoundFilesTest, EveryFileLoadsTheWayTheGameLoadsIt) {
    for (const SoundFile& file : kSoundFiles) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(fs::is_regular_file(file.name));
        // Effects become chunks; pieces are streamed as music. (The menu also fetches the title piece as a
        // sample to stop it, so every piece must load as a chunk as well -- which Get() checks below.)
        if (file.kind == Kind::Effect) {
            Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(file.name, "rb"), 1);
            EXPECT_NE(chunk, nullptr) << Mix_GetError();
            if (chunk) Mix_FreeChunk(chunk);
        } else {
            Mix_Music* music = Mix_LoadMUS(file.name);
            EXPECT_NE(music, nullptr) << Mix_GetError();
            if (music) Mix_FreeMusic(music);
        }
        const Decoded& d = Get(file);
        EXPECT_GE(d.Seconds(), file.minSeconds);
        EXPECT_LE(d.Seconds(), file.maxSeconds);
    }
}

TEST_F(SoundFilesTest, NothingIsSilentOrClipped) {
    for (const SoundFile& file : kSoundFiles) {
        SCOPED_TRACE(file.name);
        const Decoded& d = Get(file);
        ASSERT_GT(d.Frames(), 0u);
        EXPECT_GT(LoudestWindowDb(d), -30.0) << "silent, or nearly";
        // Peaks stay under full scale, with a little room: a decoded sample at the rail means clipping.
        EXPECT_LT(PeakOf(d), 32000) << "peak " << Db(PeakOf(d)) << " dB";
    }
}

TEST_F(SoundFilesTest, PiecesShareOneLevelAndEffectsAnotherAboveIt) {
    std::vector<double> music, effects;
    std::vector<std::pair<const char*, double>> levels;
    for (const SoundFile& file : kSoundFiles) {
        const Decoded& d = Get(file);
        double level = file.kind == Kind::Music ? RmsDb(d, 0, d.Frames()) : LoudestWindowDb(d);
        (file.kind == Kind::Music ? music : effects).push_back(level);
        levels.emplace_back(file.name, level);
    }
    const double musicLevel = Median(music), effectLevel = Median(effects);
    for (size_t i = 0; i < levels.size(); ++i) {
        const SoundFile& file = kSoundFiles[i];
        SCOPED_TRACE(file.name);
        if (file.kind == Kind::Music) {
            EXPECT_NEAR(levels[i].second, musicLevel, 3.0) << "pieces sit at one level";
        } else {
            // The build levels effects as the ear weighs them; plain RMS lets a bright or deep one stray a little.
            EXPECT_NEAR(levels[i].second, effectLevel, 6.0) << "effects sit at one level";
            EXPECT_GT(levels[i].second, musicLevel + 3.0) << "an effect must be heard over the music";
        }
    }
}

double PeakDb(const Decoded& d, size_t begin, size_t end) {
    int peak = 0;
    for (size_t i = begin * kChannels; i < end * kChannels; ++i) peak = std::max(peak, std::abs(int(d.samples[i])));
    return Db(peak);
}

// A sound played once dies away before its last sample: a tail cut off while still ringing clicks. A looping
// effect, which the game also starts from silence, begins near silence for the same reason.
TEST_F(SoundFilesTest, EndsAreQuietWhereTheSoundStopsOrStarts) {
    const size_t edge = kRate / 500;  // 2 ms
    for (const SoundFile& file : kSoundFiles) {
        SCOPED_TRACE(file.name);
        const Decoded& d = Get(file);
        ASSERT_GT(d.Frames(), edge);
        if (!file.loops) {
            EXPECT_LT(PeakDb(d, d.Frames() - edge, d.Frames()), -40.0) << "cut off while ringing";
        } else if (file.kind == Kind::Effect) {
            EXPECT_LT(PeakDb(d, 0, 1), -30.0) << "clicks when started";
        }
    }
}

// What is wrong with a loop's join, or "" when the end runs straight into the start: the step from the last
// frame to the first is no bigger than the steps the sound takes anyway just before and after it (no click),
// neither side has gone quiet in its last or first 50 ms (no gap), and the level of the half second on either
// side matches (no jump).
std::string JoinProblem(const Decoded& d) {
    const size_t n = d.Frames();
    const size_t window = kRate / 20;
    if (n < 2 * window) return "too short to loop";
    for (int c = 0; c < kChannels; ++c) {
        auto at = [&](size_t frame) { return int(d.samples[frame * kChannels + c]); };
        int local = 0;
        for (size_t k = 1; k < 32; ++k) {
            local = std::max(local, std::abs(at(k) - at(k - 1)));
            local = std::max(local, std::abs(at(n - k) - at(n - k - 1)));
        }
        if (std::abs(at(0) - at(n - 1)) > 2 * local + 200) return "click at the join";
    }
    const double end = RmsDb(d, n - window, n), start = RmsDb(d, 0, window);
    if (end < -45.0) return "fades out before its end";
    if (start < -45.0) return "starts with a gap";
    // The level over half a second either side: music may rise onto a downbeat, but not by this much.
    const size_t half = std::min(n / 2, size_t(kRate / 2));
    if (std::abs(RmsDb(d, n - half, n) - RmsDb(d, 0, half)) > 10.0) return "level jump at the join";
    return "";
}

TEST_F(SoundFilesTest, LoopsJoinWithoutClickGapOrJump) {
    for (const SoundFile& file : kSoundFiles) {
        if (!file.loops) continue;
        EXPECT_EQ(JoinProblem(Get(file)), "") << file.name;
    }
}

// A one-second 441 Hz tone (whole cycles) makes a perfect loop; spoiling it in each way is caught.
TEST(LoopJoinCheckTest, CatchesEachKindOfBadJoin) {
    auto tone = [](size_t frames, auto gainAt) {
        Decoded d;
        for (size_t i = 0; i < frames; ++i) {
            int16_t v = int16_t(std::lround(8000 * gainAt(i) * std::sin(2 * M_PI * 441.0 * i / kRate)));
            d.samples.push_back(v);
            d.samples.push_back(v);
        }
        return d;
    };
    auto steady = [](size_t) { return 1.0; };
    EXPECT_EQ(JoinProblem(tone(kRate, steady)), "");
    EXPECT_EQ(JoinProblem(tone(kRate + 12, steady)), "click at the join");  // cut a quarter cycle late
    EXPECT_EQ(JoinProblem(tone(kRate, [](size_t i) { return i < kRate - 3000 ? 1.0 : 0.0; })),
              "fades out before its end");
    EXPECT_EQ(JoinProblem(tone(kRate, [](size_t i) { return i < 3000 ? 0.0 : 1.0; })), "starts with a gap");
    EXPECT_EQ(JoinProblem(tone(kRate, [](size_t i) { return i < kRate / 2 ? 1.0 : 0.2; })),
              "level jump at the join");
}

// Pieces carry their titles: the credits list them by the same names.
TEST_F(SoundFilesTest, PiecesAreTitled) {
    for (const SoundFile& file : kSoundFiles) {
        if (!file.title) continue;
        SCOPED_TRACE(file.name);
        std::ifstream in(file.name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = bytes.find("title=");
        ASSERT_NE(at, std::string::npos) << "no title comment";
        ASSERT_GE(at, 4u);
        // A Vorbis comment is a little-endian length, then "title=<text>".
        uint32_t length = uint8_t(bytes[at - 4]) | uint8_t(bytes[at - 3]) << 8 | uint8_t(bytes[at - 2]) << 16 |
                          uint32_t(uint8_t(bytes[at - 1])) << 24;
        ASSERT_GE(length, 6u);
        EXPECT_EQ(bytes.substr(at + 6, length - 6), file.title);
    }
}

// Every sound file name written in the game's code is in the table above, so a sound added to the game
// without its file -- or a misspelt name -- fails here rather than in play.
TEST_F(SoundFilesTest, EveryNameInTheCodeIsAKnownFile) {
    std::set<std::string> known;
    for (const SoundFile& file : kSoundFiles) known.insert(file.name);
    const std::regex literal("\"(sound/snd[A-Za-z0-9]*(\\.ogg|\\.wav)?)\"");
    std::set<std::string> used;
    const fs::path source = SNUFFLEWICK_SOURCE_DIR;
    for (const char* folder : {"app", "core", "gfx", "playfield", "rules", "screens", "audio"}) {
        if (!fs::exists(source / folder)) continue;
        for (const auto& item : fs::recursive_directory_iterator(source / folder)) {
            const std::string ext = item.path().extension().string();
            if (!item.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(item.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            for (std::sregex_iterator m(s.begin(), s.end(), literal), e; m != e; ++m) used.insert((*m)[1]);
        }
    }
    ASSERT_FALSE(used.empty());
    for (const std::string& name : used) {
        if (name == "sound/sndScene") {
            // The scene music is named by number: "sound/sndScene" + 1..10 + ".ogg".
            for (int scene = 1; scene <= 10; ++scene)
                EXPECT_TRUE(known.count("sound/sndScene" + std::to_string(scene) + ".ogg")) << scene;
            continue;
        }
        EXPECT_TRUE(known.count(name)) << name << " is asked for by the game but is not a sound file";
    }
}

}  // namespace
