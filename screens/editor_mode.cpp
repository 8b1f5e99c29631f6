// editor_mode.cpp -- the level editor: the map below in the play screen's look, tools and checks above.
//
// The map is drawn by the play screen's own renderer from a session of the
// editor's (view_), so every cell looks as it will in play; only hidden rocks
// are marked, which play shows as dirt. The top band holds two panels over the
// scene picture, left and right of the animal's head: the palette and tools,
// and the level's fields, counts, checks and messages.
#include "screens/editor_mode.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/screens/menu_mode.h"
#include "gfx/clip_guard.h"
#include "gfx/dirty_region.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "playfield/level_map.h"
#include "playfield/level_rules.h"
#include "playfield/level_table.h"
#include "playfield/map_renderer.h"
#include "playfield/play_screen_layout.h"
#include "playfield/playfield_graphics.h"
#include "rules/game_mode.h"
#include "rules/level_proof.h"
#include "rules/play_frame.h"
#include "rules/stages.h"

namespace {
// Edits a level draft with mouse and keys and shows each change at once. Handlers change draft_,
// then ShowDraft compares its map with shownMap_, copies the differing cells into view_ and
// redraws their surroundings, while Redraw rebuilds the whole screen. The panel's buttons replay
// key presses, so their commands live in KeyDown. A won test-play and a winning bot both leave a
// replay in proof_, which counts while its hash fits the draft and which Save writes beside the
// level. The bot works on a thread of its own with a copy of the level, and Update collects its
// result.
constexpr int kLineHeight = 20;
// The left panel ends at x = 356 and the right one starts at 434, which leaves 78 pixels between
// them for the head.
constexpr SDL_Rect kLeftPanel = {4, 4, 352, 144};
constexpr SDL_Rect kRightPanel = {434, 4, 362, 144};
constexpr int kSwatchX = 12, kSwatchY = 10, kSwatchPitch = 22, kSwatchesPerRow = 8;
constexpr int kToolX = 248;
constexpr int kShadeAlpha = 165;
constexpr int kHiddenRockAlpha = 110;

// kind_ indexes this table and kPaintKinds alike, so both must keep the same order. A name too few
// would leave a null pointer at the end, which DrawLeftPanel would turn into a std::string.
constexpr const char* kKindNames[kPaintKindCount] = {
    "Tunnel", "Dirt", "Hidden rock", "Rock", "Ant", "Power-up ant", "Bull ant", "Larva", "Queen",
    "Token", "Extra life", "Steel Tongue", "Fast Tongue", "Ant Freeze", "Tongue Drill", "Bonus pause",
    "Static charge",
};
// The position in this list is the DraftShape value: DrawLeftPanel compares it with shape_ and
// ClickPanel casts it back.
constexpr const char* kToolNames[] = {"1 Pen", "2 Line", "3 Box"};
// The keys page F1 shows over the map: key, then what it does.
constexpr const char* kHelpLines[][2] = {
    {"Left button", "paint with the chosen kind (drag for more)"},
    {"Right button", "pick up the kind under the mouse"},
    {"1  2  3", "pen, line, box"},
    {"[  ]", "previous, next kind"},
    {"space x r R a p B L Q ...", "a kind by its letter in level files"},
    {"Ctrl+Z  Ctrl+Y", "undo, redo"},
    {"PgDn  PgUp", "a copy of the next, previous campaign stage"},
    {"Ctrl+N  Ctrl+O  Ctrl+S", "empty map, open the next file, save"},
    {"F2", "type the level's name"},
    {"F7  F8", "scene before, after"},
    {"F9  F10", "bonus second less, more (Shift: ten)"},
    {"F5  F6", "test-play as Normal, as Easy"},
    {"F4  F3", "prove with the bot, take its bonus time"},
    {"Esc", "back to the menu"},
};
constexpr SDL_Rect kHelpPanel = {60, 176, 680, 400};

// Buttons of the left panel: their words, place and key.
struct PanelButton {
    const char* text;
    int x, y;
    SDLKey key;
    int mod;  // SDLMod bits held with the key
};
// A click sends the entry's key and modifier through KeyDown, so each entry must name a key
// handled there. A button is as wide as its words, so a longer text needs the x of its right
// neighbour checked.
constexpr PanelButton kButtons[] = {
    {"Test (F5)", 12, 80, SDLK_F5, KMOD_NONE},
    {"Easy (F6)", 112, 80, SDLK_F6, KMOD_NONE},
    {"Save", 212, 80, SDLK_s, KMOD_CTRL},
    {"Open", 268, 80, SDLK_o, KMOD_CTRL},
    {"New", 12, 102, SDLK_n, KMOD_CTRL},
    {"Copy (PgDn)", 62, 102, SDLK_PAGEDOWN, KMOD_NONE},
    {"Prove (F4)", 180, 102, SDLK_F4, KMOD_NONE},
};

// Made once at the size of the screen, so a panel can cut its piece at its own screen coordinates.
// An alpha of 165 out of 255 lets about 35 percent of the picture through.
Image& Shade() {
    static Image shade;
    if (!shade.surface) {
        shade.Create(kScreenWidth, kScreenHeight);
        SDL_FillRect(shade.surface, nullptr, SDL_MapRGB(shade.surface->format, 8, 6, 4));
        SDL_SetAlpha(shade.surface, SDL_SRCALPHA, kShadeAlpha);
    }
    return shade;
}

// SDL 1.2 writes the clipped rectangle back into rect, so the fill has to come first: the dirty
// region then gets just the part that was painted.
void FillDirty(SDL_Surface* screen, int x, int y, int w, int h, Uint32 colour) {
    SDL_Rect rect = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_FillRect(screen, &rect, colour);
    AddDirtyRect(rect);
}

// The lines lie inside the rectangle, so a caller that wants a ring around something passes a
// larger one.
void Frame(SDL_Surface* screen, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    Uint32 c = SDL_MapRGB(screen->format, r, g, b);
    FillDirty(screen, x, y, w, 1, c);
    FillDirty(screen, x, y + h - 1, w, 1, c);
    FillDirty(screen, x, y, 1, h, c);
    FillDirty(screen, x + w - 1, y, 1, h, c);
}

// A translucent rock over a cell, so the editor tells hidden rock from dirt.
void MarkHiddenRock(SDL_Surface* screen, int x, int y) {
    if (!rockPicture.surface) return;  // only before the play pictures are loaded
    // rockPicture is shared with DrawKind's solid rock, so the alpha set here must be undone after
    // the drawing, or later rocks would come out translucent.
    SDL_SetAlpha(rockPicture.surface, SDL_SRCALPHA | SDL_RLEACCEL, kHiddenRockAlpha);
    rockPicture.Draw(screen, x, y);
    SDL_SetAlpha(rockPicture.surface, SDL_RLEACCEL, SDL_ALPHA_OPAQUE);
}

// One palette swatch: the cell as the play screen shows it.
void DrawKind(SDL_Surface* screen, int scene, TileCode kind, int x, int y) {
    const Image& dirt = scenePictures[scene];
    switch (kind) {
        case Tunnel: floorTile.Draw(screen, x, y); break;
        // The dirt is cut from a fixed spot of the scene's picture, so the swatch changes with the
        // scene.
        case Dirt: dirt.DrawPart(screen, x, y, 160, 400, kCellSize, kCellSize); break;
        case HiddenRock:
            dirt.DrawPart(screen, x, y, 160, 400, kCellSize, kCellSize);
            MarkHiddenRock(screen, x, y);
            break;
        case Rock:
            dirt.DrawPart(screen, x, y, 160, 400, kCellSize, kCellSize);
            rockPicture.Draw(screen, x, y);
            break;
        case Ant: antStrip.DrawPart(screen, x, y, 0, 0, kCellSize, kCellSize); break;
        case PowerAnt: antStrip.DrawPart(screen, x, y, 0, 2 * kCellSize, kCellSize, kCellSize); break;
        case BullAnt: antStrip.DrawPart(screen, x, y, 0, 4 * kCellSize, kCellSize, kCellSize); break;
        case Larva: antStrip.DrawPart(screen, x, y, 0, 5 * kCellSize, kCellSize, kCellSize); break;
        case Token: antStrip.DrawPart(screen, x, y, 0, 6 * kCellSize, kCellSize, kCellSize); break;
        case Queen: queenPicture.Draw(screen, x, y); break;
        default:
            // The strip's rows follow the tile codes from ExtraLifeItem on, so a new item needs
            // its code and its row at the same place in the order.
            if (IsItemTile(kind)) itemStrip.DrawPart(screen, x, y, 0, (kind - ExtraLifeItem) * kCellSize, kCellSize, kCellSize);
            break;
    }
}

// Where swatch i sits: two rows of eight, the queen, twice as big, at the end of both.
SDL_Rect SwatchRect(int i) {
    if (kPaintKinds[i] == Queen)
        return {static_cast<Sint16>(kSwatchX + kSwatchesPerRow * kSwatchPitch + 4), kSwatchY, 32, 32};
    // Kinds after the queen move up one slot to close her gap: kind 9 takes slot 8, the start of
    // the second row, at (12, 32). The sixteen slots are full with kind 16; one more kind would
    // start a third row at y = 54 and run into the "Painting:" line at 58.
    int slot = i < 8 ? i : i - 1;  // the queen is kind 8
    int x = kSwatchX + (slot % kSwatchesPerRow) * kSwatchPitch, y = kSwatchY + (slot / kSwatchesPerRow) * kSwatchPitch;
    return {static_cast<Sint16>(x), static_cast<Sint16>(y), kCellSize, kCellSize};
}

// The right and bottom edges lie outside, so rectangles that touch never both claim a point.
bool Inside(const SDL_Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// DrawLeftPanel and ClickPanel both take the rectangle from here, so what is drawn is what can be
// clicked. The extra 8 pixels are the 4-pixel margins left and right of the words.
SDL_Rect ButtonRect(const PanelButton& b) {
    int w = 0, h = 0;
    getFont(18)->MeasureText(b.text, &w, &h);
    return {static_cast<Sint16>(b.x), static_cast<Sint16>(b.y), static_cast<Uint16>(w + 8), static_cast<Uint16>(h + 2)};
}

// Gaps are filled first: with mylevel1 and mylevel3 present the answer is mylevel2. The name is
// only chosen here; the file comes into being when the level is saved.
std::string FirstFreeLevelPath() {
    for (int n = 1;; ++n) {
        std::string path = std::string(kLevelsFolder) + "/mylevel" + std::to_string(n) + ".level";
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return path;
    }
}

// The names carry the folder in front, so OpenNextFile can compare them with path_, and they are
// sorted because its search needs that. A folder that can't be opened gives an empty list.
std::vector<std::string> LevelFilesInFolder() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(kLevelsFolder)) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            // The size test drops a file called just ".level", which has no name before the
            // ending.
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".level") == 0)
                names.push_back(std::string(kLevelsFolder) + "/" + name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// text broken at spaces into at most maxLines lines of width pixels; the
// last line takes what is left (the panel's clip cuts it).
std::vector<std::string> WrapText(const std::string& text, int width, int maxLines) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty() && static_cast<int>(lines.size()) < maxLines) {
        if (static_cast<int>(lines.size()) == maxLines - 1) {
            lines.push_back(rest);
            break;
        }
        // cut starts at the full length and steps back from space to space until the piece fits.
        // If "ab cd ef" is too wide but "ab cd" fits, cut goes from 8 to 5 and the rest, taken
        // from 6, is "ef". A single word wider than the line stays whole, which also keeps the
        // loop from running on without end.
        size_t cut = rest.size();
        for (;;) {
            int w = 0, h = 0;
            getFont(18)->MeasureText(rest.substr(0, cut).c_str(), &w, &h);
            if (w <= width) break;
            size_t space = rest.rfind(' ', cut - 1);
            if (space == std::string::npos || space == 0) break;
            cut = space;
        }
        lines.push_back(rest.substr(0, cut));
        rest = cut < rest.size() ? rest.substr(cut + 1) : "";
    }
    return lines;
}

}  // namespace

namespace {
LevelProver g_prover = nullptr;
}  // namespace

// Has to be set before StartBot is used, which otherwise just reports that there is no bot. The
// bot's thread reads the pointer without a lock, so it must not change while a run is on.
void SetLevelProver(LevelProver prover) { g_prover = prover; }

EditorMode::~EditorMode() {
    // Destroying a std::thread that is still joinable ends the program, and the thread also writes
    // into the BotRun that botRun_ owns. Closing down therefore waits until the bot has finished
    // its game.
    if (bot_.joinable()) bot_.join();
}

void EditorMode::StartBot(SDL_Surface* screen) {
    if (!g_prover) {
        SetStatus(screen, "The bot is not part of this program");
        return;
    }
    // botRun_ is non-null from the start of a run until TakeBotResult has collected it, so there
    // is one bot at a time.
    if (botRun_) {
        SetStatus(screen, "The bot is still playing");
        return;
    }
    botRun_ = std::make_unique<BotRun>();
    // The bot gets its own copy of the level, so painting can go on while it plays.
    botRun_->level = draft_.Level();
    // The thread works through this plain pointer and never touches the editor's members. The
    // object stays put and alive until TakeBotResult has joined the thread.
    BotRun* run = botRun_.get();
    bot_ = std::thread([run] {
        run->proving = g_prover(run->level, GameNormal);
        // Set last, because it tells TakeBotResult that proving is complete.
        run->done = true;
    });
    SetStatus(screen, "The bot is playing the level (Normal)...");
}

void EditorMode::TakeBotResult(SDL_Surface* screen) {
    if (!botRun_ || !botRun_->done) return;
    // With done set, the thread is at its end and the wait is short. The join can't be left out:
    // StartBot assigns a new thread to bot_, and assigning over a joinable one ends the program.
    bot_.join();
    // Taking the run out empties botRun_, which lets StartBot accept the next one.
    std::unique_ptr<BotRun> run = std::move(botRun_);
    const BotProving& p = run->proving;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", p.playMs / 1000.0);
    if (p.won && p.haveReplay) {
        // The draft may have changed since the run began. The replay is kept all the same, and
        // Proven decides by its hash whether it fits the present level.
        proof_ = p.replay;
        haveProof_ = true;
        suggestedBonus_ = p.suggestedBonusSeconds;
        std::string text = std::string("The bot won in ") + seconds + ": proof kept";
        // Compared with the draft's bonus as it is now. If they agree there is nothing to offer,
        // and the 0 set in the other branch makes F3 do nothing.
        if (p.suggestedBonusSeconds != draft_.Level().bonusSeconds)
            text += "; F3 sets the bonus to " + std::to_string(p.suggestedBonusSeconds) + " s";
        else
            suggestedBonus_ = 0;
        SetStatus(screen, text);
    } else {
        // A lost run leaves a proof from an earlier win in place.
        SetStatus(screen, std::string("The bot lost (") + seconds + " played): no proof");
    }
}

EditorMode* GetEditorMode() {
    static EditorMode mode;
    return &mode;
}

// Sets up the state but draws nothing, so a caller that is already on screen has to call Redraw
// afterwards. With an empty path it starts an empty level that has no file yet.
void EditorMode::Open(SDL_Surface*, const std::string& path) {
    // Cleared first and set again only for a file that was read or does not exist yet. After a
    // failed read it stays empty, and Save then picks a free name.
    path_.clear();
    status_ = "Paint the map below: the tongue comes in at the top.";
    LevelFile level = EmptyLevel();
    if (!path.empty()) {
        std::string error;
        LevelFile read;
        if (LoadLevelFile(path, &read, &error)) {
            level = read;
            if (level.scene < 1) level.scene = 1;
            status_ = "Opened " + path;
            path_ = path;
        } else if (struct stat st; stat(path.c_str(), &st) != 0) {
            status_ = "A new level: Ctrl+S saves it as " + path;  // --edit names a file to make
            path_ = path;
        } else {
            // The file stays as it is: saving goes to a new file instead.
            status_ = error;
            std::fprintf(stderr, "snufflewick: %s\n", error.c_str());
        }
    }
    draft_ = LevelDraft(level);
    // The old proof is dropped before the file beside the new level is tried. That one counts only
    // if it loads and CheckLevelProof accepts it for the level that was really opened.
    haveProof_ = false;
    Replay proof;
    if (!path.empty() && LoadReplayFile(ProofPathOf(path), proof).ok() && CheckLevelProof(level, proof).ok) {
        proof_ = proof;
        haveProof_ = true;
    }
    confirmLeave_ = confirmOpen_ = editingName_ = false;
}

void EditorMode::PlayAtOnce(SDL_Surface* screen, const std::string& path) {
    Open(screen, path);
    // playAtOnce_ makes the next Update start the test-play and is cleared there. menuAfterPlay_
    // outlives the game, so the Enter that follows it sets leaveNow_ and the Update after that
    // goes to the menu.
    playAtOnce_ = menuAfterPlay_ = true;
}

void EditorMode::Enter() {
    SDL_ShowCursor(SDL_ENABLE);
    // The modifiers may have changed while another mode got the keys, so held_ starts from the
    // keyboard's real state.
    held_ = SDL_GetModState() & (KMOD_CTRL | KMOD_SHIFT);
    composedScene_ = -1;  // play may have composed another scene's pictures
    // testing_ is still set from TestPlay when the game hands back, which tells a return from play
    // apart from a visit from elsewhere. It must be read before it is cleared.
    if (testing_) ReportTestPlay();
    testing_ = false;
    leaveNow_ = menuAfterPlay_ && !playAtOnce_;
}

void EditorMode::Leave() {
    // TestPlay sets testing_ before the mode changes, so going into a test-play leaves the cursor
    // as it is.
    if (!testing_) SDL_ShowCursor(SDL_DISABLE);
}

void EditorMode::ReportTestPlay() {
    const PlaySession& played = GetGameMode()->Session();
    GameEnd end = ReadGameEnd(played);
    // Both times are in milliseconds and the division drops the fraction: 61900 gives 61 s.
    int seconds = (played.record.totalPlayTime + played.record.playTime) / 1000;
    const Replay* run = GetGameMode()->LevelRun();
    // The session and the replay must both say the game was won, and there may be no replay at
    // all. The replay is copied because it belongs to the game mode.
    if (end.state == GameState::GameWon && run && run->result.ended == ReplayEnd::Won) {
        proof_ = *run;
        haveProof_ = true;
    }
    if (end.state == GameState::GameWon)
        status_ = "Test-play won: " + std::to_string(end.score) + " points, " + std::to_string(seconds) +
                  " s; kept as the level's proof";
    else if (end.state == GameState::GameOver)
        status_ = "Test-play lost: no lives left";
    else
        status_ = "Test-play left with Escape";
}

Mode* EditorMode::Update(SDL_Surface* screen, int) {
    // The two requests to change modes come before any drawing, since the screen is about to pass
    // to another mode.
    if (playAtOnce_) {
        playAtOnce_ = false;
        return TestPlay(screen, false);
    }
    if (leaveNow_) {
        leaveNow_ = menuAfterPlay_ = false;
        return GetMenuMode();
    }
    TakeBotResult(screen);
    // Strokes only mark the panels stale, so many mouse moves within one frame cost a single panel
    // drawing. A bot result drawn just before has already cleared the mark.
    if (panelsStale_) DrawPanels(screen);
    return this;
}

void EditorMode::Redraw(SDL_Surface* screen) {
    // Clamped because the number picks the scene's pictures; the draft keeps its own value.
    int scene = std::clamp(draft_.Level().scene, 1, kSceneCount);
    // The scene's pictures are made anew only when another scene is wanted or Enter has reset
    // composedScene_ to -1.
    if (composedScene_ != scene) {
        LoadScenePicture(scene);
        SetUpSceneGraphics(scene);
        composedScene_ = scene;
    }
    view_ = PlaySession();
    view_.play.sceneNumber = scene;
    view_.play.gameInProgress = false;
    // Remembers what the screen is about to show, so ShowDraft can later find the cells that
    // changed.
    shownMap_ = draft_.Level().map;
    // A letter's place in the legend is its tile code, which is why the cast is enough.
    for (int i = 0; i < kMapCells; ++i) view_.liveMap.cells[i] = static_cast<TileCode>(LegendIndex(shownMap_[i]));
    ShowSession(&view_);
    RedrawPlayfieldRect(screen, 0, 0, kScreenWidth, kScreenHeight, nullptr, false);
    // The marks go on last, because the renderer shows hidden rock as plain dirt and would paint
    // over them.
    for (int i = 0; i < kMapCells; ++i)
        if (view_.liveMap.cells[i] == HiddenRock)
            MarkHiddenRock(screen, (i % kMapWidth) * kCellSize, kMapOriginY + (i / kMapWidth) * kCellSize);
    DrawPanels(screen);
}

// Draws again the cells that differ from what the screen shows, with a ring
// of neighbours whose dirt edges follow them.
void EditorMode::ShowDraft(SDL_Surface* screen) {
    const std::string& map = draft_.Level().map;
    // Undo, redo or a copied stage can bring another scene, and then no cell keeps its look.
    // Redraw covers map and panels.
    if (std::clamp(draft_.Level().scene, 1, kSceneCount) != composedScene_) {
        Redraw(screen);
        return;
    }
    // The box starts inside out, so the first differing cell sets all four sides; maxC still at -1
    // afterwards means that no cell changed.
    int minC = kMapWidth, minR = kMapHeight, maxC = -1, maxR = -1;
    for (int i = 0; i < kMapCells; ++i) {
        if (map[i] == shownMap_[i]) continue;
        int c = i % kMapWidth, r = i / kMapWidth;
        minC = std::min(minC, c), maxC = std::max(maxC, c), minR = std::min(minR, r), maxR = std::max(maxR, r);
        view_.liveMap.cells[i] = static_cast<TileCode>(LegendIndex(map[i]));
    }
    shownMap_ = map;
    // Set before the early return, because a change such as an undone name leaves the map alone
    // but still shows in the panels.
    panelsStale_ = true;
    if (maxC < 0) return;
    // A single change at column 5, row 3 gives columns 4 to 6 and rows 2 to 4, nine cells. At the
    // map's border the ring is cut off.
    minC = std::max(0, minC - 1), minR = std::max(0, minR - 1);
    maxC = std::min(kMapWidth - 1, maxC + 1), maxR = std::min(kMapHeight - 1, maxR + 1);
    ShowSession(&view_);
    int x = minC * kCellSize, y = kMapOriginY + minR * kCellSize;
    int w = (maxC - minC + 1) * kCellSize, h = (maxR - minR + 1) * kCellSize;
    RedrawPlayfieldRect(screen, x, y, w - 1, h - 1, nullptr, false);
    // Marks go only on cells of the box just redrawn: a second translucent rock over one that is
    // still there would look denser.
    for (int r = minR; r <= maxR; ++r)
        for (int c = minC; c <= maxC; ++c)
            if (view_.liveMap.cells[r * kMapWidth + c] == HiddenRock)
                MarkHiddenRock(screen, c * kCellSize, kMapOriginY + r * kCellSize);
}

void EditorMode::DrawPanels(SDL_Surface* screen) {
    panelsStale_ = false;
    DrawLeftPanel(screen);
    DrawRightPanel(screen);
}

void EditorMode::DrawLeftPanel(SDL_Surface* screen) {
    const SDL_Rect& p = kLeftPanel;
    int scene = std::clamp(draft_.Level().scene, 1, kSceneCount);
    ClipGuard clip(screen);
    clip.Narrow(p.x, p.y, p.w, p.h);
    // Each drawing starts from the scene picture, which wipes the old words and keeps the shade
    // from piling up darker each time.
    scenePictures[scene].DrawPart(screen, p.x, p.y, p.x, p.y, p.w, p.h);
    Shade().DrawPart(screen, p.x, p.y, p.x, p.y, p.w, p.h);
    Frame(screen, p.x, p.y, p.w, p.h, 150, 120, 70);
    for (int i = 0; i < kPaintKindCount; ++i) {
        SDL_Rect r = SwatchRect(i);
        DrawKind(screen, scene, kPaintKinds[i], r.x, r.y);
        // The chosen swatch's ring lies one pixel further out than the others; in both cases the
        // swatch itself stays uncovered.
        if (i == kind_) Frame(screen, r.x - 2, r.y - 2, r.w + 4, r.h + 4, 255, 220, 40);
        else Frame(screen, r.x - 1, r.y - 1, r.w + 2, r.h + 2, 90, 70, 45);
    }
    for (int t = 0; t < 3; ++t) {
        bool on = static_cast<int>(shape_) == t;
        DrawColorText(screen, 18, on ? ColorYellow() : ColorWhite(), kToolX, 8 + t * kLineHeight, kToolNames[t]);
    }
    std::string painting = std::string("Painting: ") + kKindNames[kind_];
    DrawColorText(screen, 18, ColorWhite(), 12, 58, painting.c_str());
    for (const PanelButton& b : kButtons) {
        SDL_Rect r = ButtonRect(b);
        Frame(screen, r.x, r.y, r.w, r.h, 200, 160, 90);
        DrawColorText(screen, 18, ColorWhite(), r.x + 4, r.y + 1, b.text);
    }
    DrawColorText(screen, 18, ColorYellow(), 12, 126, editingName_ ? "Type the name; Enter ends" : "F1: all the keys");
    clip.Restore();
}

void EditorMode::DrawRightPanel(SDL_Surface* screen) {
    const SDL_Rect& p = kRightPanel;
    const LevelFile& level = draft_.Level();
    int scene = std::clamp(level.scene, 1, kSceneCount);
    ClipGuard clip(screen);
    clip.Narrow(p.x, p.y, p.w, p.h);
    scenePictures[scene].DrawPart(screen, p.x, p.y, p.x, p.y, p.w, p.h);
    Shade().DrawPart(screen, p.x, p.y, p.x, p.y, p.w, p.h);
    Frame(screen, p.x, p.y, p.w, p.h, 150, 120, 70);
    int x = p.x + 8, y = p.y + 4;
    std::string name = "Name: " + (level.name.empty() ? std::string("(none)") : level.name) +
                       (editingName_ ? "_" : "");
    DrawColorText(screen, 18, editingName_ ? ColorYellow() : ColorWhite(), x, y, name.c_str());
    std::string fields = "Scene " + std::to_string(scene) + "   Bonus " + std::to_string(level.bonusSeconds) + " s" +
                         (draft_.Dirty() ? "   (changed)" : "");
    DrawColorText(screen, 18, ColorWhite(), x, y + kLineHeight, fields.c_str());
    DraftCounts n = CountDraft(level.map);
    std::string counts = "Ants " + std::to_string(n.ants) + "  Power " + std::to_string(n.powerAnts) + "  Bull " +
                         std::to_string(n.bullAnts) + "  Larvae " + std::to_string(n.larvae) + "  Tokens " +
                         std::to_string(n.tokens);
    DrawColorText(screen, 18, ColorWhite(), x, y + 2 * kLineHeight, counts.c_str());
    std::vector<LevelProblem> problems = CheckLevelRules(level);
    static const Color kGood = {120, 230, 110}, kBad = {255, 120, 90};
    std::string check;
    // Only the first problem is shown; the next one appears once it is solved. With no problems, a
    // map without a queen is named a bonus level.
    if (!problems.empty()) check = problems.front().message;
    else check = std::string(n.queens == 0 ? "Playable: a bonus level" : "Playable") +
                 (Proven() ? ", proven" : ", not proven yet");
    DrawColorText(screen, 18, problems.empty() ? kGood : kBad, x, y + 3 * kLineHeight, check.c_str());
    // The check takes up to two lines and the last message the rest.
    int line = 3;
    for (const std::string& part : WrapText(check, p.w - 16, 2))
        DrawColorText(screen, 18, problems.empty() ? kGood : kBad, x, y + line++ * kLineHeight, part.c_str());
    // After the check, line is 4 or 5, so the message gets two lines or one and ends on the sixth
    // line of the panel. WrapText runs once before the loop, so counting line up inside does not
    // change that limit.
    for (const std::string& part : WrapText(status_, p.w - 16, 6 - line))
        DrawColorText(screen, 18, ColorYellow(), x, y + line++ * kLineHeight, part.c_str());
    clip.Restore();
}

void EditorMode::DrawHelp(SDL_Surface* screen) {
    const SDL_Rect& p = kHelpPanel;
    // The page is painted over the map without saving what was there, so this flag has to be set
    // for CloseHelp to know that a full Redraw is due.
    helpShown_ = true;
    ClipGuard clip(screen);
    clip.Narrow(p.x, p.y, p.w, p.h);
    // Two layers let about an eighth of the picture through (0.35 times 0.35).
    for (int i = 0; i < 2; ++i) Shade().DrawPart(screen, p.x, p.y, p.x, p.y, p.w, p.h);  // darker: a page to read
    Frame(screen, p.x, p.y, p.w, p.h, 150, 120, 70);
    DrawColorText(screen, 24, ColorYellow(), p.x + 16, p.y + 10, "Level editor keys");
    // The fourteen lines start at 222 and, at 24 pixels each, end at 558, just inside the panel's
    // bottom at 576.
    int y = p.y + 46;
    for (const auto& line : kHelpLines) {
        DrawColorText(screen, 18, ColorYellow(), p.x + 16, y, line[0]);
        DrawColorText(screen, 18, ColorWhite(), p.x + 270, y, line[1]);
        y += kLineHeight + 4;
    }
    clip.Restore();
}

// True tells the caller that the click or key has been used up by closing the page and must do
// nothing else.
bool EditorMode::CloseHelp(SDL_Surface* screen) {
    if (!helpShown_) return false;
    helpShown_ = false;
    Redraw(screen);
    return true;
}

void EditorMode::SetStatus(SDL_Surface* screen, const std::string& text) {
    status_ = text;
    DrawPanels(screen);
}

bool EditorMode::Proven() const {
    // Edits don't throw the proof away, they make its hash differ. Undoing back to the proven
    // level makes it count again.
    return haveProof_ && proof_.start.levelsHash == LevelProofHash(draft_.Level());
}

bool EditorMode::Ctrl() const { return (held_ & KMOD_CTRL) != 0; }
bool EditorMode::Shift() const { return (held_ & KMOD_SHIFT) != 0; }

// col and row are clamped to the map even when the answer is false. RightDown and LeftDown go by
// the answer, while LeftDrag ignores it, so a stroke follows the map's edge when the mouse runs
// outside.
bool EditorMode::MapCell(int x, int y, int& col, int& row) const {
    col = std::clamp(x / kCellSize, 0, kMapWidth - 1);
    row = std::clamp((y - kMapOriginY) / kCellSize, 0, kMapHeight - 1);
    return y >= kMapOriginY && x >= 0 && x < kScreenWidth;
}

Mode* EditorMode::LeftDown(SDL_Surface* screen, int x, int y) {
    if (CloseHelp(screen)) return this;
    // A click withdraws a pending "press again" question, just as another key does.
    confirmLeave_ = confirmOpen_ = false;
    int col, row;
    if (MapCell(x, y, col, row)) {
        painting_ = true;
        // The stroke is begun and drawn to the same cell at once, so a click without any drag
        // paints too.
        draft_.BeginStroke(col, row);
        draft_.StrokeTo(col, row, shape_, kPaintKinds[kind_]);
        ShowDraft(screen);
        return this;
    }
    return ClickPanel(screen, x, y);
}

Mode* EditorMode::LeftDrag(SDL_Surface* screen, int x, int y, int, int) {
    // A drag that began on a panel paints nothing, even when it reaches the map.
    if (!painting_) return this;
    int col, row;
    MapCell(x, y, col, row);
    draft_.StrokeTo(col, row, shape_, kPaintKinds[kind_]);
    ShowDraft(screen);
    return this;
}

Mode* EditorMode::LeftUp(SDL_Surface* screen, int x, int y) {
    if (!painting_) return this;
    // The release point may lie beyond the last drag event, so the stroke is drawn to it before it
    // is closed.
    LeftDrag(screen, x, y, 0, 0);
    painting_ = false;
    draft_.EndStroke();
    panelsStale_ = true;
    return this;
}

// The right button picks up the kind under it, as a painter's dropper.
Mode* EditorMode::RightDown(SDL_Surface* screen, int x, int y) {
    int col, row;
    if (!MapCell(x, y, col, row)) return this;
    // A tile that is not in the palette matches no kind and leaves the choice as it was.
    int t = LegendIndex(draft_.Level().map[row * kMapWidth + col]);
    for (int i = 0; i < kPaintKindCount; ++i)
        if (kPaintKinds[i] == t) kind_ = i;
    DrawPanels(screen);
    return this;
}

Mode* EditorMode::ClickPanel(SDL_Surface* screen, int x, int y) {
    for (int i = 0; i < kPaintKindCount; ++i) {
        if (Inside(SwatchRect(i), x, y)) {
            kind_ = i;
            DrawPanels(screen);
            return this;
        }
    }
    for (int t = 0; t < 3; ++t) {
        SDL_Rect r = {kToolX, static_cast<Sint16>(8 + t * kLineHeight), 90, kLineHeight};
        if (Inside(r, x, y)) {
            shape_ = static_cast<DraftShape>(t);
            DrawPanels(screen);
            return this;
        }
    }
    for (const PanelButton& b : kButtons) {
        if (!Inside(ButtonRect(b), x, y)) continue;
        // The button's modifier replaces the held keys for this one call, so a click on Save acts
        // as Ctrl+S and a held Shift doesn't interfere. The real state comes back afterwards
        // because those keys may still be down.
        int held = held_;
        held_ = b.mod;
        Mode* next = KeyDown(screen, b.key, x, y);
        held_ = held;
        return next;
    }
    SDL_Rect name = {kRightPanel.x, kRightPanel.y, kRightPanel.w, kLineHeight};
    // F2 works as a switch: a second click on the name reaches TypeNameKey, where F2 ends the
    // typing.
    if (Inside(name, x, y)) return KeyDown(screen, SDLK_F2, x, y);
    return this;
}

bool EditorMode::Save() {
    if (path_.empty()) {
        // The result is not looked at, since the folder usually exists already; if it can't be
        // made, SaveLevelFile reports the failure.
        mkdir(kLevelsFolder, 0755);
        path_ = FirstFreeLevelPath();
    }
    std::string error;
    if (!SaveLevelFile(path_, draft_.Level(), &error)) {
        status_ = "Not saved: " + error;
        return false;
    }
    // Reached only after the level was written, so a failed save leaves the draft marked as
    // changed.
    draft_.MarkSaved();
    status_ = "Saved " + path_;
    // The level counts as saved even if writing its proof fails; the status line then says so.
    if (Proven()) {
        if (SaveReplayFile(ProofPathOf(path_), proof_, error)) status_ += " with its proof";
        else status_ += "; its proof not: " + error;
    } else {
        std::remove(ProofPathOf(path_).c_str());  // an older proof beside it proves another map
    }
    return true;
}

void EditorMode::OpenNextFile(SDL_Surface* screen) {
    std::vector<std::string> files = LevelFilesInFolder();
    if (files.empty()) {
        SetStatus(screen, std::string("No level files in ") + kLevelsFolder + "/ yet");
        return;
    }
    // Finds the first path that sorts after the current one, so it works even if the current file
    // is gone or has no name yet. After the last file it starts over with the first.
    auto next = std::upper_bound(files.begin(), files.end(), path_);
    Open(screen, next == files.end() ? files.front() : *next);
    Redraw(screen);
}

void EditorMode::CopyStage(SDL_Surface* screen, int stage) {
    // Stages count from 1 and kStageOrder from 0; its entry is the record that the stage plays.
    LevelFile level = LevelFileFromRecord(kStageRecords[kStageOrder[stage - 1]]);
    level.scene = SceneOfStage(stage);
    level.name = "Stage " + std::to_string(stage) + " copy";
    // Replace keeps the undo steps, which the message relies on; Open sets up a new draft instead.
    draft_.Replace(level);
    status_ = "A copy of stage " + std::to_string(stage) + " (Ctrl+Z takes it back)";
    ShowDraft(screen);
    DrawPanels(screen);
}

Mode* EditorMode::TestPlay(SDL_Surface* screen, bool easy) {
    testing_ = true;
    // The game plays a copy of its own, apart from draft_.
    auto level = std::make_shared<LevelFile>(draft_.Level());
    GetGameMode()->PlayLevel(screen, level, easy ? GameEasy : GameNormal, this);
    return GetGameMode();
}

void EditorMode::TypeNameKey(SDL_Surface* screen, SDLKey key) {
    std::string name = draft_.Level().name;
    // Escape ends the typing too but takes nothing back, because each character has already gone
    // into the draft.
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_F2) {
        editingName_ = false;
    } else if (key == SDLK_BACKSPACE) {
        if (!name.empty()) name.pop_back();
    } else if (key >= SDLK_a && key <= SDLK_z) {
        // The letter keys are numbered in a row, so Shift with the c key gives 'A' + 2, which is
        // 'C'.
        name += static_cast<char>((Shift() ? 'A' : 'a') + (key - SDLK_a));
    } else if ((key >= SDLK_0 && key <= SDLK_9) || key == SDLK_SPACE || key == SDLK_MINUS) {
        // SDL 1.2 numbers these keys by their ASCII codes. Shift is ignored here, so it makes no
        // other signs out of the digits.
        name += static_cast<char>(key);
    }
    // Skipped for keys that changed nothing, such as Backspace on an empty name.
    if (name != draft_.Level().name) draft_.SetName(name);
    DrawPanels(screen);
}

// The frame loop hands over a frame's keys after reading them all, when the
// modifiers may be up again: the editor follows them key by key itself.
int ModifierOfKey(SDLKey key) {
    switch (key) {
        case SDLK_LCTRL: return KMOD_LCTRL;
        case SDLK_RCTRL: return KMOD_RCTRL;
        case SDLK_LSHIFT: return KMOD_LSHIFT;
        case SDLK_RSHIFT: return KMOD_RSHIFT;
        default: return 0;
    }
}

Mode* EditorMode::KeyUp(SDL_Surface*, SDLKey key, int, int) {
    // Left and right keys have separate bits, so letting go of one Shift while the other is down
    // still counts as Shift.
    held_ &= ~ModifierOfKey(key);
    return this;
}

Mode* EditorMode::KeyDown(SDL_Surface* screen, SDLKey key, int, int) {
    // Handled before all else, so pressing Ctrl neither closes the help page nor clears a pending
    // question. Without this, the Ctrl of a second Ctrl+O would cancel the very confirmation it is
    // meant to give.
    if (int modifier = ModifierOfKey(key)) {
        held_ |= modifier;
        return this;
    }
    if (CloseHelp(screen)) return this;  // any key closes the keys page
    if (editingName_) {
        TypeNameKey(screen, key);
        return this;
    }
    // The questions are read and then cleared, so a confirmation counts only on the very next
    // command key; any other key in between means asking again.
    bool leaveAsked = confirmLeave_, openAsked = confirmOpen_;
    confirmLeave_ = confirmOpen_ = false;
    const LevelFile& level = draft_.Level();
    int step = Shift() ? 10 : 1;
    if (Ctrl()) {
        switch (key) {
            case SDLK_z:
                // ShowDraft repaints the cells but only marks the panels stale, hence the second
                // call. When there is nothing to undo or redo, nothing is drawn.
                if (Shift() ? draft_.Redo() : draft_.Undo()) ShowDraft(screen), DrawPanels(screen);
                return this;
            case SDLK_y:
                if (draft_.Redo()) ShowDraft(screen), DrawPanels(screen);
                return this;
            case SDLK_s:
                Save();
                DrawPanels(screen);
                return this;
            case SDLK_n:
                draft_.Replace(EmptyLevel());
                path_.clear();  // a new level: saved as a new file
                status_ = "An empty map, a new file (Ctrl+Z takes it back)";
                ShowDraft(screen);
                DrawPanels(screen);
                return this;
            case SDLK_o:
                if (draft_.Dirty() && !openAsked) {
                    confirmOpen_ = true;
                    SetStatus(screen, "Unsaved changes! Ctrl+O again opens anyway");
                    return this;
                }
                OpenNextFile(screen);
                return this;
            // Other keys with Ctrl stop here, so that Ctrl+R, for one, doesn't pick a kind.
            default: return this;
        }
    }
    switch (key) {
        case SDLK_ESCAPE:
            if (draft_.Dirty() && !leaveAsked) {
                confirmLeave_ = true;
                SetStatus(screen, "Unsaved changes! Ctrl+S saves, Esc leaves");
                return this;
            }
            return GetMenuMode();
        case SDLK_F4: StartBot(screen); return this;
        case SDLK_F3:
            // Another bonus time plays another game: the bot proves the level again.
            if (suggestedBonus_ <= 0) return this;
            draft_.SetBonusSeconds(suggestedBonus_);
            suggestedBonus_ = 0;
            StartBot(screen);
            return this;
        case SDLK_F5: return TestPlay(screen, false);
        case SDLK_F6: return TestPlay(screen, true);
        case SDLK_F1: DrawHelp(screen); return this;
        case SDLK_F2: editingName_ = true; DrawPanels(screen); return this;
        case SDLK_F7: draft_.SetScene(level.scene - 1); Redraw(screen); return this;
        case SDLK_F8: draft_.SetScene(level.scene + 1); Redraw(screen); return this;
        case SDLK_F9: draft_.SetBonusSeconds(level.bonusSeconds - step); DrawPanels(screen); return this;
        case SDLK_F10: draft_.SetBonusSeconds(level.bonusSeconds + step); DrawPanels(screen); return this;
        // Both directions wrap: from LastStage the remainder is 0 and the next stage is 1, and
        // going back from 1 gives LastStage - 1 + 1, the last stage.
        case SDLK_PAGEDOWN: copyStage_ = copyStage_ % LastStage + 1; CopyStage(screen, copyStage_); return this;
        case SDLK_PAGEUP: copyStage_ = (copyStage_ + LastStage - 2) % LastStage + 1; CopyStage(screen, copyStage_); return this;
        // The choices from here on break out of the switch and share the panel drawing at the end,
        // unlike the commands above, which return by themselves.
        case SDLK_1: shape_ = DraftShape::Pen; break;
        case SDLK_2: shape_ = DraftShape::Line; break;
        case SDLK_3: shape_ = DraftShape::Rectangle; break;
        // Adding the count less one steps back without going below zero: from kind 0, 16 modulo 17
        // gives 16, the last kind.
        case SDLK_LEFTBRACKET: kind_ = (kind_ + kPaintKindCount - 1) % kPaintKindCount; break;
        case SDLK_RIGHTBRACKET: kind_ = (kind_ + 1) % kPaintKindCount; break;
        default: {
            // A legend letter picks its kind: x dirt, r hidden rock, R rock, a, p, B, L, Q, f, F, D, S; space tunnel.
            char ch = key == SDLK_SPACE ? ' ' : (key >= SDLK_a && key <= SDLK_z) ? static_cast<char>(key) : 0;
            // SDL reports the same key with and without Shift, so the capital is made here; p and
            // P are different letters to the legend.
            if (ch >= 'a' && ch <= 'z' && Shift()) ch = static_cast<char>(ch - 'a' + 'A');
            // Dirt's legend letter is the capital X, so the plain key is raised to it and works
            // with or without Shift.
            if (ch == 'x') ch = 'X';
            // A key without a letter gives -1, which matches no kind, so the choice stays.
            int t = ch ? LegendIndex(ch) : -1;
            for (int i = 0; i < kPaintKindCount; ++i)
                if (kPaintKinds[i] == t) kind_ = i;
            break;
        }
    }
    DrawPanels(screen);
    return this;
}
