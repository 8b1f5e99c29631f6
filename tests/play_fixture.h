// play_fixture.h -- a GameTest that plays stages: the real play mode on the real pictures.
#ifndef SNUFFLEWICK_TESTS_PLAY_FIXTURE_H
#define SNUFFLEWICK_TESTS_PLAY_FIXTURE_H

#include <initializer_list>
#include <string>

#include "app/mode_switch.h"
#include "audio/sound_table.h"
#include "core/clock.h"
#include "playfield/frame_painter.h"
#include "playfield/level_map.h"
#include "playfield/level_table.h"
#include "playfield/playfield_graphics.h"
#include "playfield/tongue.h"
#include "rules/frame_changes.h"
#include "rules/game_mode.h"
#include "rules/play_state.h"
#include "rules/stages.h"
#include "rules/tongue_moves.h"
#include "tests/support/game_test.h"

// The play mode's game, which the tests drive and look at.
inline PlaySession& Game() { return GetGameMode()->Session(); }

class PlayTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        LoadPlayfieldGraphics();
    }

    // A new game of this type, moved on to stage, made current and run for one frame.
    void StartGame(GameType type, int stage = 1) {
        GetGameMode()->NewGameAt(g_screen, type, stage);
        StartMode(GetGameMode());
        RunFrames(1);
        sound.Clear();
    }

    // Replaces the stage's map by a small one and restarts the stage on it with
    // its full bonus time. The rows are drawn from the top row down, starting at
    // column kLeft (so the fifth character of a row is the root column 24);
    // everything around them is dirt.
    static constexpr int kLeft = 20;
    void UseMap(std::initializer_list<const char*> rows, int bonusSeconds = 30) {
        map_.assign(kMapCells, 'X');
        int row = 0;
        for (const char* text : rows) {
            for (int i = 0; text[i]; ++i) map_[row * kMapWidth + kLeft + i] = text[i];
            ++row;
        }
        LevelRecord record = {bonusSeconds, map_.c_str(), {-1, -1, -1, -1, -1, -1, -1, -1, -1}};
        Game().comments.clear();
        LoadLevelRecord(record, Game().templateMap, Game().comments);
        play().levelBonusTime = LevelBonusTimeMs(record);
        ResetStage(Game());
        Paint();
        play().bonusTimer = play().levelBonusTime;
        // As after a moment of rest: an idle tongue's timer is held at one period.
        play().tongueTimer = play().tongueStepPeriod;
        play().antTimer = play().larvaTimer = 0;
    }

    // Holds a key down over n frames of 16 ms (the press is in the first).
    void Hold(SDLKey key, int frames) {
        PressKey(key);
        RunFrames(frames);
    }

    // Draws what the rules called since changed and plays what they sounded,
    // as the play mode does after them.
    static void Paint() { GetGameMode()->Present(g_screen); }
    // The sound service's log once the sounds the rules asked for are played
    // (what the play mode does after them), without drawing.
    RecordingSoundService& Heard() {
        PlaySoundCues(Game().sounds);
        return sound;
    }

    static PlayState& play() { return GetPlayState(); }
    static GameRecord& record() { return GetGameRecord(); }
    static TileCode At(int col, int row) { return GetTile(Game().liveMap, col, row); }
    static MapCell Head() { return Game().tongue.back(); }
    static int PathLength() { return static_cast<int>(Game().tongue.size()); }
    static int CellX(int col) { return col * kCellSize; }
    static int CellY(int row) { return row * kCellSize + kMapOriginY; }

    // True when the 16 x 16 cell on the screen shows exactly frame of strip.
    bool CellShows(int col, int row, const Image& strip, int frame) const {
        return RegionMatches(CellX(col), CellY(row), strip, 0, kCellSize * frame, kCellSize, kCellSize);
    }
    // True when the screen rectangle holds exactly the source picture's pixels;
    // with keyed, its magenta (transparent) pixels are not compared.
    bool RegionMatches(int x, int y, const Image& source, int srcX, int srcY, int w, int h,
                       bool keyed = false) const {
        SDL_Surface* s = source.surface;
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx) {
                Uint8 r, g, b;
                SDL_LockSurface(s);
                Uint8* p = static_cast<Uint8*>(s->pixels) + (srcY + dy) * s->pitch + (srcX + dx) * s->format->BytesPerPixel;
                Uint32 value = 0;
                for (int i = 0; i < s->format->BytesPerPixel; ++i) value |= Uint32(p[i]) << (8 * i);
                SDL_UnlockSurface(s);
                SDL_GetRGB(value, s->format, &r, &g, &b);
                Uint32 want = (Uint32(r) << 16) | (Uint32(g) << 8) | b;
                if (keyed && want == 0xFF00FF) continue;
                if (Pixel(x + dx, y + dy) != want) return false;
            }
        return true;
    }

private:
    std::string map_;
};

#endif
