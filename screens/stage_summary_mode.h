// stage_summary_mode.h -- the page that totals a won stage.
#ifndef SNUFFLEWICK_SCREENS_STAGE_SUMMARY_MODE_H
#define SNUFFLEWICK_SCREENS_STAGE_SUMMARY_MODE_H

#include <SDL.h>

#include <string>

#include "app/screens/mode.h"
#include "gfx/image.h"

// Decimal, with a minus sign when negative.
std::string IntToString(int n);
// Whole seconds as minutes, ":" and two-digit seconds: 65 gives "1:05".
std::string TimeToString(int seconds);

struct GameRecord;

// The stage table of the summary: six rows of four cells (empty cells are not
// drawn) and where each cell starts on the screen in the 18-pixel font.
// Column 0 is left-aligned, the others right-aligned, and the whole table is
// centred on the left panel.
struct StageTable {
    static constexpr int kRows = 6;
    static constexpr int kColumns = 4;
    std::string cells[kRows][kColumns];
    int x[kRows][kColumns];
};
StageTable LayoutStageTable(const GameRecord& record);

// Totals the stage just won, names the next one, shows the continue code after
// a completed section, and after half a second waits for a key to go on.
class StageSummaryMode : public Mode {
public:
    StageSummaryMode();

    void Enter() override;
    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;

    bool Waiting() const { return waiting_; }

    // Keys and the prompt wait this long after the screen opens, so that a key
    // still held from play does not skip the page.
    static constexpr Uint32 kKeyGateMs = 500;

private:
    void DrawHeader(SDL_Surface* screen, int& tableTop);
    void DrawStageTable(SDL_Surface* screen, int top);
    void DrawNextStage(SDL_Surface* screen);
    void DrawFooter(SDL_Surface* screen);

    Uint32 startTime_ = 0;
    bool sectionCheckPending_ = false;
    bool loading_ = false;
    bool waiting_ = false;
    Image* background_ = nullptr;
    Image logo_;
};

StageSummaryMode* GetStageSummaryMode();

#endif
