// high_score_mode.h -- the screen of the best games: the local table and the online lists.
#ifndef SNUFFLEWICK_SCREENS_HIGH_SCORE_MODE_H
#define SNUFFLEWICK_SCREENS_HIGH_SCORE_MODE_H

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screens/mode.h"
#include "screens/local_score_table.h"
#include "online/background_job.h"
#include "online/score_client.h"

constexpr int kOnlineScoreCount = 100;

// The views of the screen.
enum HighScoreView {
    ViewNone = -1,
    ViewLocal = 0,
    ViewLast24Hours = 1,
    ViewAllTime = 2,
    ViewMessage = 3,  // the online lists could not be obtained
};

// One line of the list on screen: the title (rank -1) or a ranked row.
struct HighScoreItem {
    int rank;           // -1 for the title
    std::string text;   // the name, or the title
    int y;              // offset from the list's top
    int lastX = -1, lastY = -1, lastWidth = -1, lastHeight = -1;  // where it was drawn last
    int score;          // -1 for the title
    std::string extra;  // a second text column; "" for none
};

// A text button along the bottom border.
struct HighScoreButton {
    enum State { Normal = 0, Hover = 1, Current = 2 };
    int x, y;            // centre
    int width, height;   // of the text in the 18-pixel font
    const char* text;
    int fontHeight;
    int state;

    bool Contains(int px, int py) const;
};

// Shows the local table of ten scores (or, given a score service, the online
// lists) on a scrolling page.
class HighScoreMode : public Mode {
public:
    HighScoreMode();
    ~HighScoreMode() override;

    // Chooses a view and draws it; false when the online lists could not be
    // had. An online view not loaded yet shows "Downloading High Scores..."
    // while a worker asks the score service; Update shows the answer.
    bool SetView(SDL_Surface* screen, int view);

    void Enter() override;
    void Leave() override;
    Mode* Update(SDL_Surface* screen, int frameMs) override;
    void Redraw(SDL_Surface* screen) override;
    void MouseMove(SDL_Surface* screen, int x, int y) override;
    Mode* LeftDown(SDL_Surface* screen, int x, int y) override;
    Mode* KeyDown(SDL_Surface* screen, SDLKey key, int x, int y) override;

    // Replaces the list on screen: a title, then one row per named entry, 27
    // pixels apart; empty entries leave an empty row and take no rank.
    void BuildList(const char* title, int count, const std::string* names, const int* scores,
                   const std::string* extras);

    int View() const { return view_; }
    float ScrollY() const { return scrollY_; }
    int ListHeight() const { return listHeight_; }
    const HighScoreButton& Button(int index) const;
    const std::vector<std::unique_ptr<HighScoreItem>>& Items() const { return items_; }
    bool OnlineLoaded() const { return onlineLoaded_; }
    bool Downloading() const { return download_.Running(); }
    // Index 0 all time, 1 the last 24 hours, as onlineNames and the rest.
    const std::string& OnlineName(int list, int row) const { return onlineNames_[list][row]; }
    const std::string& OnlineExtra(int list, int row) const { return onlineExtras_[list][row]; }
    int OnlineScoreAt(int list, int row) const { return onlineScores_[list][row]; }

    // As at program start: no view, no list, nothing downloaded or being
    // downloaded (a download under way is abandoned, its answer dropped).
    void StartAfresh();

    static constexpr float kRestartScroll = -5000000.0f;

private:
    // frameMs: how far the list moves (0 when the page is drawn afresh).
    void DrawList(SDL_Surface* screen, bool full, int frameMs);
    void DrawBordersAndButtons(SDL_Surface* screen, const SDL_Rect& area);
    void DrawButton(SDL_Surface* screen, const HighScoreButton& button) const;
    void MeasureButtons();
    void ClearList();
    // The worker's answer: both lists filled, or the message view.
    void TakeOnlineLists(SDL_Surface* screen, const OnlineLists& lists);
    // Marks the local entries that have a replay; false when none has.
    bool MarkLocalReplays();
    // The replay of the local row at (x, y), started; null when there is none.
    Mode* WatchLocalRow(int x, int y);

    // Index 0 all time, 1 the last 24 hours.
    std::string onlineNames_[2][kOnlineScoreCount];
    std::string onlineExtras_[2][kOnlineScoreCount];
    int onlineScores_[2][kOnlineScoreCount] = {};
    std::string localExtras_[kLocalScoreCount];  // "replay" where an entry has one
    bool localReplays_ = false;
    int view_ = ViewNone;
    int listHeight_ = 0;
    float scrollY_ = kRestartScroll;
    int columnWidths_[4] = {};
    bool onlineLoaded_ = false;
    HighScoreButton buttons_[4];
    bool buttonsMeasured_ = false;
    std::vector<std::unique_ptr<HighScoreItem>> items_;
    BackgroundJob<OnlineLists> download_;
};

HighScoreMode* GetHighScoreMode();

#endif
