// editor_mode.h -- the level editor: paints a map in a scene's look, checks it, test-plays and saves it.
#ifndef SNUFFLEWICK_SCREENS_EDITOR_MODE_H
#define SNUFFLEWICK_SCREENS_EDITOR_MODE_H

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "app/screens/mode.h"
#include "playfield/level_draft.h"
#include "rules/play_session.h"
#include "rules/replay_file.h"

// Where the player's own levels live: beside Grubbin.ini.
constexpr const char* kLevelsFolder = "levels";

// What the precise bot made of a level ("Prove with the bot").
struct BotProving {
    bool won = false;
    int playMs = 0;
    int suggestedBonusSeconds = 0;
    Replay replay;  // marked as played on the level
    bool haveReplay = false;
};
// Plays a level with the bot; called on a thread of its own.
using LevelProver = BotProving (*)(const LevelFile& level, GameType type);
// The program that links the bot names it here; without one the editor says
// the bot is not there.
void SetLevelProver(LevelProver prover);

class EditorMode : public Mode {
public:
    ~EditorMode() override;
    // Starts on the file at path ("" for an empty map). A file that does not
    // read leaves an empty map and says why on the screen.
    void Open(SDL_Surface* screen, const std::string& path);
    // Opens path and plays it at once as a Normal game; its end leads to the
    // menu (snufflewick --level FILE).
    void PlayAtOnce(SDL_Surface* screen, const std::string& path);

    void Enter() override;
    void Leave() override;
    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    Mode* LeftDown(SDL_Surface* screen, int x, int y) override;
    Mode* LeftDrag(SDL_Surface* screen, int x, int y, int dx, int dy) override;
    Mode* LeftUp(SDL_Surface* screen, int x, int y) override;
    Mode* RightDown(SDL_Surface* screen, int x, int y) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;
    Mode* KeyUp(SDL_Surface* screen, SDLKey key, int x, int y) override;
    bool TakesTyping() const override { return editingName_; }

    const LevelDraft& Draft() const { return draft_; }
    const std::string& Path() const { return path_; }
    const std::string& Status() const { return status_; }
    // Saves to Path() (a new file in the levels folder when none); false with the reason in Status().
    bool Save();
    // A won run of the level as it stands now (test-play or the bot).
    bool Proven() const;

private:
    void ShowDraft(SDL_Surface* screen);
    void DrawPanels(SDL_Surface* screen);
    void DrawLeftPanel(SDL_Surface* screen);
    void DrawRightPanel(SDL_Surface* screen);
    void SetStatus(SDL_Surface* screen, const std::string& text);
    // The keys page over the map; the next key or click takes it away.
    void DrawHelp(SDL_Surface* screen);
    bool CloseHelp(SDL_Surface* screen);
    void OpenNextFile(SDL_Surface* screen);
    void CopyStage(SDL_Surface* screen, int stage);
    Mode* TestPlay(SDL_Surface* screen, bool easy);
    void StartBot(SDL_Surface* screen);
    void TakeBotResult(SDL_Surface* screen);
    void ReportTestPlay();
    Mode* ClickPanel(SDL_Surface* screen, int x, int y);
    void TypeNameKey(SDL_Surface* screen, SDLKey key);
    bool MapCell(int x, int y, int& col, int& row) const;
    bool Ctrl() const;
    bool Shift() const;

    LevelDraft draft_;
    PlaySession view_;          // what the play screen's drawing reads: the draft's map
    std::string shownMap_;      // the map as the screen shows it
    std::string path_;
    std::string status_;
    int kind_ = 1;              // index into kPaintKinds
    DraftShape shape_ = DraftShape::Pen;
    int copyStage_ = 0;         // the campaign stage PageDown copies next
    int composedScene_ = -1;    // the scene the play pictures are composed for
    bool painting_ = false;
    bool testing_ = false;
    bool confirmLeave_ = false;
    bool confirmOpen_ = false;
    bool editingName_ = false;
    bool panelsStale_ = false;
    bool helpShown_ = false;
    bool playAtOnce_ = false;   // the next frame starts the test-play
    bool menuAfterPlay_ = false;
    bool leaveNow_ = false;
    Replay proof_;              // the last won run; it proves the level while its hash matches
    bool haveProof_ = false;
    // The bot's run: the thread, its level and its result, handed over when done.
    struct BotRun {
        LevelFile level;
        BotProving proving;
        std::atomic<bool> done{false};
    };
    std::unique_ptr<BotRun> botRun_;
    std::thread bot_;
    int suggestedBonus_ = 0;    // F3 takes it
    int held_ = 0;              // KMOD_ bits of the control and shift keys held
};

EditorMode* GetEditorMode();

#endif
