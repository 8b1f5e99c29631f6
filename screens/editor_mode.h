// editor_mode.h -- the level editor: paints a map in a scene's look, checks it, test-plays and saves it.
#ifndef SNUFFLEWICK_SCREENS_EDITOR_MODE_H
#define SNUFFLEWICK_SCREENS_EDITOR_MODE_H

#include <SDL.h>

#include <string>

#include "app/screens/mode.h"
#include "playfield/level_draft.h"
#include "rules/play_session.h"

// Where the player's own levels live: beside Grubbin.ini.
constexpr const char* kLevelsFolder = "levels";

class EditorMode : public Mode {
public:
    // Starts on the file at path ("" for an empty map). A file that does not
    // read leaves an empty map and says why on the screen.
    void Open(SDL_Surface* screen, const std::string& path);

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

private:
    void ShowDraft(SDL_Surface* screen);
    void DrawPanels(SDL_Surface* screen);
    void DrawLeftPanel(SDL_Surface* screen);
    void DrawRightPanel(SDL_Surface* screen);
    void SetStatus(SDL_Surface* screen, const std::string& text);
    void OpenNextFile(SDL_Surface* screen);
    void CopyStage(SDL_Surface* screen, int stage);
    Mode* TestPlay(SDL_Surface* screen, bool easy);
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
    int held_ = 0;              // KMOD_ bits of the control and shift keys held
};

EditorMode* GetEditorMode();

#endif
