// campaign_sheet.cpp -- draws every stage of the campaign at its start with the game's own renderer.
//
//   campaign_sheet <sheet.png> [<folder for full-size screenshots>]
//
// Runs on SDL's dummy video and audio drivers in the game's data folder. Each
// stage of a Normal game is started as the game starts it (scene pictures,
// tunnel set, ant pictures, map, heads-up display); the play field of each is
// scaled to a quarter and laid out five stages (a section) to a row, with the
// stage numbers and section names in the game's lettering. With a folder, the
// whole 800 x 600 screen of every stage is saved there too, as stageNN.png. The maps
// are the level files the game was built from: after editing one, rebuild.
#include <SDL.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "audio/sound_system.h"
#include "audio/sound_service.h"
#include "core/text_table.h"
#include "gfx/font.h"
#include "playfield/playfield_graphics.h"
#include "rules/game_mode.h"
#include "rules/game_record.h"
#include "rules/stages.h"

namespace {
constexpr int kMapTop = 152;                   // the play field's first screen row
constexpr int kScale = 4;                      // each tile is a quarter of the play field
constexpr int kTileW = 800 / kScale, kTileH = (600 - kMapTop) / kScale;
constexpr int kGap = 10, kLabelH = 24, kTitleH = 44;
constexpr int kColumns = 5;
constexpr int kRows = (LastStage + kColumns - 1) / kColumns;
constexpr int kSheetW = kGap + kColumns * (kTileW + kGap);
constexpr int kSheetH = kTitleH + kRows * (kLabelH + kTileH + kGap);
constexpr int kFirstSectionNameText = 88;      // "Farmer's Ranch" ... "Ant Base"

bool WritePng(const std::string& path, SDL_Surface* surface, int x0, int y0, int w, int h) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<png_byte> row(3 * w);
    SDL_LockSurface(surface);
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                             x * surface->format->BytesPerPixel;
            Uint32 pixel = 0;
            for (int b = 0; b < surface->format->BytesPerPixel; ++b) pixel |= Uint32(p[b]) << (8 * b);
            SDL_GetRGB(pixel, surface->format, &row[3 * (x - x0)], &row[3 * (x - x0) + 1], &row[3 * (x - x0) + 2]);
        }
        png_write_row(png, row.data());
    }
    SDL_UnlockSurface(surface);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

Uint32 ReadPixel(SDL_Surface* s, int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 pixel = 0;
    for (int b = 0; b < s->format->BytesPerPixel; ++b) pixel |= Uint32(p[b]) << (8 * b);
    return pixel;
}

// The play field of the screen, averaged down by kScale, into the sheet at (x, y).
void DrawTile(SDL_Surface* screen, SDL_Surface* sheet, int x, int y) {
    SDL_LockSurface(screen);
    for (int ty = 0; ty < kTileH; ++ty) {
        for (int tx = 0; tx < kTileW; ++tx) {
            unsigned sum[3] = {0, 0, 0};
            for (int dy = 0; dy < kScale; ++dy) {
                for (int dx = 0; dx < kScale; ++dx) {
                    Uint8 c[3];
                    SDL_GetRGB(ReadPixel(screen, tx * kScale + dx, kMapTop + ty * kScale + dy), screen->format, &c[0],
                               &c[1], &c[2]);
                    for (int k = 0; k < 3; ++k) sum[k] += c[k];
                }
            }
            constexpr unsigned n = kScale * kScale;
            SDL_Rect dot = {Sint16(x + tx), Sint16(y + ty), 1, 1};
            SDL_FillRect(sheet, &dot, SDL_MapRGB(sheet->format, sum[0] / n, sum[1] / n, sum[2] / n));
        }
    }
    SDL_UnlockSurface(screen);
}

void Label(SDL_Surface* sheet, int x, int y, const char* text, int r, int g, int b) {
    getColorFont(18, r, g, b)->DrawText(sheet, x, y, text);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <sheet.png> [<folder for full-size screenshots>]\n", argv[0]);
        return 2;
    }
    std::string sheetPath = argv[1], shots = argc > 2 ? argv[2] : "";
    char here[4096];
    if (!getcwd(here, sizeof here)) return 1;
    auto absolute = [&here](const std::string& p) { return p.empty() || p[0] == '/' ? p : std::string(here) + "/" + p; };
    sheetPath = absolute(sheetPath);
    shots = absolute(shots);
    if (chdir(SNUFFLEWICK_DATA_DIR) != 0) {
        std::fprintf(stderr, "cannot enter the data folder %s\n", SNUFFLEWICK_DATA_DIR);
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SetupVideo(kScreenWidth, kScreenHeight, kScreenDepth);
    g_sound = GetSilentSoundService();
    LoadPlayfieldGraphics();

    SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, kSheetW, kSheetH, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 24, 22, 30));
    Label(sheet, kGap, 12, "Snufflewick: the fifty stages at their start", 255, 236, 160);

    GetGameMode()->NewGame(g_screen, 1, GameNormal);
    bool ok = true;
    for (int stage = 1; stage <= LastStage; ++stage) {
        GetGameRecord().stage = stage;
        GetGameMode()->NextStage(g_screen);
        int col = (stage - 1) % kColumns, row = (stage - 1) / kColumns;
        int x = kGap + col * (kTileW + kGap), y = kTitleH + row * (kLabelH + kTileH + kGap);
        if (col == 0) {
            std::string section = std::to_string(row + 1) + ". " + GetText(kFirstSectionNameText + row);
            Label(sheet, x, y + 2, section.c_str(), 255, 236, 160);
        }
        std::string number = std::to_string(stage);
        int w = 0, h = 0;
        getFont(18)->MeasureText(number.c_str(), &w, &h);
        Label(sheet, x + kTileW - w, y + 2, number.c_str(), 230, 230, 230);
        DrawTile(g_screen, sheet, x, y + kLabelH);
        if (!shots.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "/stage%02d.png", stage);
            ok = WritePng(shots + name, g_screen, 0, 0, kScreenWidth, kScreenHeight) && ok;
        }
    }
    ok = WritePng(sheetPath, sheet, 0, 0, kSheetW, kSheetH) && ok;
    if (!ok) std::fprintf(stderr, "could not write every picture\n");
    SDL_FreeSurface(sheet);
    return ok ? 0 : 1;
}
