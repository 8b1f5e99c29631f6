// user_levels_mode.cpp -- the list of the player's own levels over the menu's picture.
#include "screens/user_levels_mode.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

#include "app/screens/menu_mode.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "rules/game_mode.h"
#include "rules/level_proof.h"
#include "rules/play_frame.h"
#include "rules/replay_file.h"
#include "screens/editor_mode.h"

namespace {
constexpr int kRows = 12;
constexpr int kTop = 150, kRowHeight = 26;
constexpr int kNameX = 150, kProofX = 520, kBestX = 600;

// Swaps a trailing ".level" for the new extension, so "a/x.level" with ".best" gives "a/x.best". A
// path without that ending just gets the extension appended.
std::string Stem(const std::string& path, const char* newExtension) {
    std::string stem = path;
    size_t dot = stem.rfind(".level");
    if (dot != std::string::npos && dot + 6 == stem.size()) stem.resize(dot);
    return stem + newExtension;
}
}  // namespace

// A missing file, text that is no number, a negative value or one above 100000000 all count as 0,
// the same as no best score yet.
int ReadBestScore(const std::string& levelPath) {
    std::ifstream in(Stem(levelPath, ".best"));
    long score = 0;
    if (!(in >> score) || score < 0 || score > 100000000) return 0;
    return static_cast<int>(score);
}

bool WriteBestScore(const std::string& levelPath, int score) {
    std::string text = std::to_string(score) + "\n";
    std::string error;
    // The error text is dropped here; the caller learns of a failure only through the returned
    // bool.
    return WriteFileAtomically(Stem(levelPath, ".best"), std::vector<uint8_t>(text.begin(), text.end()), error);
}

std::vector<UserLevelEntry> ListUserLevels(const std::string& folder) {
    std::vector<UserLevelEntry> entries;
    // A folder that cannot be opened gives an empty list, not an error.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            // The size test leaves out a file called just ".level", which has no name before the
            // extension.
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".level") == 0)
                entries.push_back({folder + "/" + name, {}, false, "", false, 0});
        }
        closedir(dir);
    }
    // readdir promises no order, so the paths are sorted here, byte by byte: capitals come before
    // small letters.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    for (UserLevelEntry& entry : entries) {
        entry.reads = LoadLevelFile(entry.path, &entry.level, &entry.error);
        Replay proof;
        // The proof is loaded and checked only when the level itself reads, since the check needs
        // a filled entry.level.
        entry.proven = entry.reads && LoadReplayFile(ProofPathOf(entry.path), proof).ok() &&
                       CheckLevelProof(entry.level, proof).ok;
        entry.best = ReadBestScore(entry.path);
    }
    return entries;
}

UserLevelsMode* GetUserLevelsMode() {
    // One object for the whole run, so the selection, scroll position and message outlast each
    // visit to the screen.
    static UserLevelsMode mode;
    return &mode;
}

void UserLevelsMode::Enter() {
    SDL_ShowCursor(SDL_ENABLE);
    // Must come before the list is rebuilt: selected_ still points into the entries the game was
    // started from, and the rebuilt list then picks up a best score saved here.
    if (playing_) TakeFinishedGame();
    playing_ = false;
    entries_ = ListUserLevels(kLevelsFolder);
    // The folder may have shrunk: with 3 levels left, a selection of 4 becomes 2. An empty list
    // gives 0, which is no valid index, so users of selected_ compare it with the size first.
    selected_ = std::clamp(selected_, 0, std::max(0, static_cast<int>(entries_.size()) - 1));
}

void UserLevelsMode::Leave() {
    if (!playing_) SDL_ShowCursor(SDL_DISABLE);
}

void UserLevelsMode::TakeFinishedGame() {
    GameEnd end = ReadGameEnd(GetGameMode()->Session());
    if (selected_ >= static_cast<int>(entries_.size())) return;
    const std::string& path = entries_[selected_].path;
    // A game left before its end never touches the stored best, whatever its score.
    if (end.state == GameState::StillPlaying) {
        message_ = "Left with Escape";
        return;
    }
    message_ = end.state == GameState::GameWon ? "Won with " + std::to_string(end.score) + " points"
                                                : "Game over with " + std::to_string(end.score) + " points";
    // Compares with the file, not the listed entry. Only a higher score is written, so a tie or a
    // first score of 0 leaves the file alone.
    if (end.score > ReadBestScore(path)) {
        message_ += WriteBestScore(path, end.score) ? ", a new best!" : " (the best score could not be saved)";
    }
}

void UserLevelsMode::Redraw(SDL_Surface* screen) {
    GetImage("menuback.png")->Draw(screen, 0, 0);
    DrawColorText(screen, 32, ColorYellow(), kNameX, 64, "My Levels");
    DrawColorText(screen, 18, ColorYellow(), kNameX, kTop - 30, "Level");
    DrawColorText(screen, 18, ColorYellow(), kProofX, kTop - 30, "Proof");
    DrawColorText(screen, 18, ColorYellow(), kBestX + 80, kTop - 30, "Best");
    if (entries_.empty()) {
        DrawColorText(screen, 18, ColorWhite(), kNameX, kTop, "No levels yet: make one with the Level Editor.");
    }
    // Scrolls just far enough to keep the selection among the 12 rows. With selected_ 15, a first_
    // of 0 becomes 4, showing 4 to 15; moving up to 2 then pulls first_ down to 2.
    first_ = std::clamp(first_, std::max(0, selected_ - kRows + 1), selected_);
    for (int row = 0; row < kRows && first_ + row < static_cast<int>(entries_.size()); ++row) {
        const UserLevelEntry& e = entries_[first_ + row];
        int y = kTop + row * kRowHeight;
        bool on = first_ + row == selected_;
        std::string name = !e.reads ? e.path.substr(e.path.rfind('/') + 1)
                                    : !e.level.name.empty() ? e.level.name : e.path.substr(e.path.rfind('/') + 1);
        static const Color kBroken = {255, 120, 90};
        DrawColorText(screen, 18, !e.reads ? kBroken : on ? ColorYellow() : ColorWhite(), kNameX, y, name.c_str());
        if (on) GetImage("menuicon.png")->Draw(screen, kNameX - 40, y - 2);
        if (!e.reads) {
            DrawColorText(screen, 18, kBroken, kProofX, y, "does not read");
            continue;
        }
        if (e.proven) DrawColorText(screen, 18, ColorWhite(), kProofX, y, "proven");
        if (e.best > 0) DrawColorText(screen, 18, ColorWhite(), kBestX + 80, y, std::to_string(e.best).c_str());
    }
    int footY = kTop + kRows * kRowHeight + 10;
    if (!message_.empty()) DrawColorText(screen, 18, ColorYellow(), kNameX, footY, message_.c_str());
    if (selected_ < static_cast<int>(entries_.size()) && !entries_[selected_].reads)
        DrawColorText(screen, 18, ColorWhite(), kNameX, footY, entries_[selected_].error.c_str());
    DrawColorText(screen, 18, ColorWhite(), kNameX, footY + 26, "Enter plays   E edits   Esc returns to the menu");
}

Mode* UserLevelsMode::Play(SDL_Surface* screen) {
    if (selected_ >= static_cast<int>(entries_.size()) || !entries_[selected_].reads) return this;
    playing_ = true;
    message_.clear();
    // The game gets its own copy of the level, so rebuilding entries_ on return cannot change or
    // free it.
    GetGameMode()->PlayLevel(screen, std::make_shared<LevelFile>(entries_[selected_].level), GameNormal, this);
    return GetGameMode();
}

Mode* UserLevelsMode::KeyDown(SDL_Surface* screen, SDLKey key, int, int) {
    int count = static_cast<int>(entries_.size());
    switch (key) {
        case SDLK_ESCAPE: return GetMenuMode();
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Play(screen);
        case SDLK_e:
            // Only an empty list stops this: unlike Play, the editor is also opened on a level
            // that does not read.
            if (selected_ >= count) return this;
            GetEditorMode()->Open(screen, entries_[selected_].path);
            return GetEditorMode();
        // Adding count - 1 steps back without going negative: of 5 levels, 0 wraps to 4. The count
        // test avoids a modulo by zero.
        case SDLK_UP: if (count) selected_ = (selected_ + count - 1) % count; break;
        case SDLK_DOWN: if (count) selected_ = (selected_ + 1) % count; break;
        default: return this;
    }
    message_.clear();
    Redraw(screen);
    return this;
}

Mode* UserLevelsMode::LeftDown(SDL_Surface* screen, int, int y) {
    int row = (y - kTop) / kRowHeight;
    // y needs its own test because integer division rounds toward zero: y = 149 would also give
    // row 0.
    if (y < kTop || row >= kRows || first_ + row >= static_cast<int>(entries_.size())) return this;
    selected_ = first_ + row;
    return Play(screen);
}
