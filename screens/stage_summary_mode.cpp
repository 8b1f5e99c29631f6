// stage_summary_mode.cpp -- the stage summary: the won stage's table, the next stage, the code.
#include "screens/stage_summary_mode.h"

#include <algorithm>

#include "app/screens/menu_mode.h"
#include "audio/sound_service.h"
#include "audio/sound_table.h"
#include "core/clock.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "gfx/image_cache.h"
#include "gfx/screen_size.h"
#include "rules/continue_codes.h"
#include "rules/game_mode.h"
#include "rules/game_record.h"

namespace {
constexpr const char* kBackgroundPicture = "summaryback.png";
constexpr const char* kLogoPicture = "logosmall.png";
constexpr const char* kSeparatorPicture = "pinkcurlyline.png";

// Sections count from 1, so section 1 gives TextSceneName1 itself. The name texts must keep
// consecutive ids in section order.
constexpr int kTextSectionNameBase = TextSceneName1 - 1;  // + section 1..10

constexpr int kPanelCentreX = 235;  // the left panel: the stage just won
constexpr int kCodeCentreX = 574;   // the right-hand block: the continue code
constexpr int kStagesPerSection = 5;
// Compared with the section to come: the code shown on entering section 9 is the last one.
constexpr int kFirstSectionWithoutCode = 10;

// Stages, sections and positions all count from 1, hence the shifts: stage 5 is section 1,
// position 5, and stage 6 is section 2, position 1.
int SectionOf(int stage) { return (stage - 1) / kStagesPerSection + 1; }
int PositionOf(int stage) { return (stage - 1) % kStagesPerSection + 1; }

struct StageNumbers {
    int finishedSection, finishedPos, nextSection, nextPos;
};

// GameMode has already moved stage on to the next one when the page opens.
StageNumbers CurrentNumbers() {
    // Everything on the page derives from this one number. With stage 6 in the record, the page
    // reports section 1, position 5 as won and section 2, position 1 as next.
    int next = GetGameRecord().stage;
    int finished = next - 1;
    return {SectionOf(finished), PositionOf(finished), SectionOf(next), PositionOf(next)};
}

// The page is a night picture with a deep violet banner: white and yellow read on it as
// they are, while brown would sink into it and so stands on a pale halo.
constexpr Color kBrownHalo = {240, 226, 196};

// Brown is recognised by its channel values, so any colour equal to it gets the halo too. Page
// text other than the table's cells goes through here.
void DrawPageText(SDL_Surface* screen, int height, const Color& color, int x, int y, const std::string& text) {
    const Color& brown = ColorBrown();
    if (color.r == brown.r && color.g == brown.g && color.b == brown.b) {
        DrawHaloText(screen, height, color, kBrownHalo, x, y, text.c_str());
    } else {
        DrawColorText(screen, height, color, x, y, text.c_str());
    }
}

void DrawCentred(SDL_Surface* screen, int height, const Color& color, int centreX, int y,
                 const std::string& text) {
    DrawPageText(screen, height, color, centreX - (TextWidth(height, text) >> 1), y, text);
}

void DrawScreenCentred(SDL_Surface* screen, int height, const Color& color, int y,
                       const std::string& text) {
    DrawPageText(screen, height, color, ScreenCentredX(TextWidth(height, text)), y, text);
}

// Rows 4 and 5 carry long labels that end at column 2's right edge and may
// reach as far left as they need: only their numbers widen the columns.
constexpr int kRowsSizingAllColumns = 4;
}  // namespace

std::string IntToString(int n) {
    return std::to_string(n);
}

// Pads the seconds to two digits but not the minutes: 125 gives "2:05" and 59 gives "0:59".
std::string TimeToString(int seconds) {
    int rest = seconds % 60;
    return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

// Works in two passes: the first finds the column widths, the second turns them into an x for each
// cell. Rows get no y here; DrawStageTable adds that. Widths are measured at size 18, so the cells
// must be drawn at that size or their right edges no longer line up.
StageTable LayoutStageTable(const GameRecord& r) {
    const std::string points = GetText(TextLabelScore);
    StageTable table = {{
        {GetText(TextLabelTime), TimeToString(r.playTime / 1000), "", ""},
        {GetText(TextLabelAnts), IntToString(r.ants), points, IntToString(r.antPoints)},
        {GetText(TextLabelTokens), IntToString(r.tokens), points, IntToString(r.tokenPoints)},
        {GetText(TextLabelBonusTimer), TimeToString(r.timeLeftSeconds), points, IntToString(r.timeBonus)},
        {"", "", GetText(TextLabelAntsClearedBonus), IntToString(r.clearedBonus)},
        {"", "", GetText(TextLabelTotalLevelScore), IntToString(r.stageScore)},
    }, {}};

    int widths[StageTable::kColumns] = {0, 0, 0, 0};
    for (int row = 0; row < StageTable::kRows; ++row) {
        // For the two long-label rows the loop starts at the last column, so their labels in
        // column 2 are left out of the widths.
        int firstCol = row < kRowsSizingAllColumns ? 0 : StageTable::kColumns - 1;
        for (int col = firstCol; col < StageTable::kColumns; ++col) {
            const std::string& cell = table.cells[row][col];
            if (!cell.empty()) widths[col] = std::max(widths[col], TextWidth(18, cell));
        }
    }
    int starts[StageTable::kColumns];
    // The columns stand edge to edge and the whole block is centred on the panel. Widths of 60,
    // 50, 80 and 70 make 260, so the starts are 105, 165, 215 and 295.
    starts[0] = kPanelCentreX - ((widths[0] + widths[1] + widths[2] + widths[3]) >> 1);
    for (int col = 1; col < StageTable::kColumns; ++col) starts[col] = starts[col - 1] + widths[col - 1];

    for (int row = 0; row < StageTable::kRows; ++row) {
        for (int col = 0; col < StageTable::kColumns; ++col) {
            const std::string& cell = table.cells[row][col];
            // Column 0 is aligned left, the others right. With the widths above, a number 30 wide
            // in column 3 lands at 295 + 70 - 30 = 335, and a label 200 wide in column 2 at 215 +
            // 80 - 200 = 95, left of the block's own start.
            table.x[row][col] = col == 0 ? starts[0] : starts[col] + widths[col] - TextWidth(18, cell);
        }
    }
    return table;
}

StageSummaryMode::StageSummaryMode() {
    // A missing small logo only leaves the space empty.
    logo_.Load(kLogoPicture);
}

void StageSummaryMode::Enter() {
    // Both the prompt in Update and the key check in KeyDown count from this moment.
    startTime_ = GetTicks();
    // Left for the first Update, since Enter is given no screen to draw on.
    sectionCheckPending_ = true;
    waiting_ = true;
    background_ = GetImage(kBackgroundPicture);
    if (CurrentNumbers().finishedPos == kStagesPerSection) {
        PlayMusicPiece(Sound::EndScene, false);
    }
}

Mode* StageSummaryMode::Update(SDL_Surface* screen, int) {
    StageNumbers numbers = CurrentNumbers();
    // Clearing waiting_ makes this run once per visit; the redraw is what brings out the "press
    // any key" line, which DrawFooter holds back until then.
    if (waiting_ && GetTicks() - startTime_ > kKeyGateMs) {
        waiting_ = false;
        // Position 4 was just won, so the section's last stage comes next.
        if (numbers.finishedPos == kStagesPerSection - 1) g_sound->StopMusic();
        Redraw(screen);
    }
    if (sectionCheckPending_) {
        sectionCheckPending_ = false;
        // True only after a section's fifth stage: winning stage 5 gives sections 1 and 2, while
        // winning stage 6 gives 2 and 2.
        if (numbers.nextSection != numbers.finishedSection) {
            loading_ = true;
            Redraw(screen);
            // Must be cleared before the second redraw, because DrawFooter shows neither code nor
            // prompt while it is set.
            loading_ = false;
            Redraw(screen);
        }
    }
    return this;
}

void StageSummaryMode::Redraw(SDL_Surface* screen) {
    // Covers a redraw that comes before Enter has fetched the picture.
    if (!background_) background_ = GetImage(kBackgroundPicture);
    background_->Draw(screen, 0, 0);
    if (logo_.surface) logo_.Draw(screen, 470, 90);
    int tableTop;
    // Sets tableTop, so it has to run before the table and the total are placed.
    DrawHeader(screen, tableTop);
    DrawStageTable(screen, tableTop);
    const GameRecord& record = GetGameRecord();
    int lineStep = getFont(18)->Height() - 1;
    // The table's rows take line steps 0 to 5, so step 7 leaves one line blank above the total.
    // lineStep must match the one in DrawStageTable.
    DrawCentred(screen, 24, ColorWhite(), kPanelCentreX, tableTop + 7 * lineStep,
                GetText(TextLabelTotalScore) + IntToString(record.score));
    DrawNextStage(screen);
    DrawFooter(screen);
}

Mode* StageSummaryMode::KeyDown(SDL_Surface* screen, SDLKey, int, int) {
    // Without this gate, a key pressed in the last moments of play could close the page before it
    // is read.
    if (GetTicks() - startTime_ < kKeyGateMs) return this;
    // The second tutorial stage is the tutorial's last.
    if (GetGameRecord().stage == 3 && GetGameMode()->GetGameType() == GameTutorial) {
        return GetMenuMode();
    }
    GetGameMode()->NextStage(screen);
    return GetGameMode();
}

// Stacks its lines downwards from the font and separator heights and hands back where the table
// may begin. With heights of 30 and 20 for the fonts and 10 for the separator, the stage line is
// at 136, the separator at 161 and the table at 178.
void StageSummaryMode::DrawHeader(SDL_Surface* screen, int& tableTop) {
    StageNumbers numbers = CurrentNumbers();
    int h24 = getFont(24)->Height();
    int lineStep = getFont(18)->Height() - 1;

    const Color& sectionColor = numbers.nextSection == 2 ? ColorWhite() : ColorYellow();
    DrawCentred(screen, 24, sectionColor, kPanelCentreX, 107,
                GetText(kTextSectionNameBase + numbers.finishedSection));

    int stageLineY = 106 + h24;
    DrawCentred(screen, 18, ColorWhite(), kPanelCentreX, stageLineY,
                GetText(TextSummaryStage) + IntToString(numbers.finishedPos) + GetText(TextSummaryComplete));

    const Image* separator = GetImage(kSeparatorPicture);
    int separatorY = stageLineY + lineStep + 6;
    separator->Draw(screen, kPanelCentreX - (separator->Width() >> 1), separatorY);
    tableTop = separatorY + separator->Height() + 7;
}

// Lays the table out anew at each draw, so it follows the record and keeps no state.
void StageSummaryMode::DrawStageTable(SDL_Surface* screen, int top) {
    StageTable table = LayoutStageTable(GetGameRecord());
    int lineStep = getFont(18)->Height() - 1;
    for (int row = 0; row < StageTable::kRows; ++row) {
        for (int col = 0; col < StageTable::kColumns; ++col) {
            const std::string& cell = table.cells[row][col];
            if (cell.empty()) continue;
            DrawColorText(screen, 18, ColorWhite(), table.x[row][col], top + row * lineStep, cell.c_str());
        }
    }
}

void StageSummaryMode::DrawNextStage(SDL_Surface* screen) {
    StageNumbers numbers = CurrentNumbers();
    int h24 = getFont(24)->Height();
    // Section 2 is named in brown, which DrawPageText sets on a halo; the stage line below follows
    // the same choice.
    const Color& nameColor = numbers.nextSection == 2   ? ColorBrown()
                             : numbers.nextSection == 3 ? ColorWhite()
                                                        : ColorYellow();
    DrawScreenCentred(screen, 24, nameColor, 363, GetText(kTextSectionNameBase + numbers.nextSection));
    const Color& stageColor = numbers.nextSection == 2 ? ColorBrown() : ColorWhite();
    DrawScreenCentred(screen, 18, stageColor, 363 + h24,
                      GetText(TextLabelStage) + IntToString(numbers.nextPos) + " " + GetText(TextNext));
}

// The loading line replaces the whole footer. Otherwise the code and the prompt are decided
// separately, so the code can be read while keys are still held off.
void StageSummaryMode::DrawFooter(SDL_Surface* screen) {
    StageNumbers numbers = CurrentNumbers();
    if (loading_) {
        DrawScreenCentred(screen, 18, ColorWhite(), 525, GetText(TextLoading));
        return;
    }
    // Winning stage 5 shows a code, as section 2 is next; winning stage 45 shows none, as section
    // 10 is next.
    if (numbers.finishedPos == kStagesPerSection && numbers.nextSection < kFirstSectionWithoutCode) {
        int h18 = getFont(18)->Height();
        DrawCentred(screen, 18, ColorWhite(), kCodeCentreX, 172, GetText(TextContinueCodeIs));
        // Looked up by the section just finished, not the one the page announces.
        int entry = ContinuePhraseEntry(GetGameMode()->GetGameType(), numbers.finishedSection);
        const Color& codeColor = numbers.nextSection == 2 ? ColorBrown() : ColorYellow();
        DrawCentred(screen, 24, codeColor, kCodeCentreX, 172 + h18, ContinuePhrase(entry));
    }
    if (!waiting_) DrawScreenCentred(screen, 18, ColorWhite(), 575, GetText(TextPressAnyKey));
}

StageSummaryMode* GetStageSummaryMode() {
    // Built at the first call, which is also when the constructor loads the logo.
    static StageSummaryMode mode;
    return &mode;
}
