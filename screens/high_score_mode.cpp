// high_score_mode.cpp -- the high-score screen: the local and online lists on a scrolling page.
#include "screens/high_score_mode.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>

#include "app/screens/menu_mode.h"
#include "core/extra_texts.h"
#include "core/fatal_error.h"
#include "core/text_table.h"
#include "gfx/clip_guard.h"
#include "gfx/dirty_region.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image_cache.h"
#include "gfx/screen_size.h"
#include "online/score_server.h"
#include "screens/local_score_table.h"
#include "screens/name_entry_mode.h"
#include "screens/replay_mode.h"
#include "screens/replay_shelf.h"

namespace {
constexpr const char* kBackgroundPicture = "scroll.png";
constexpr const char* kTopBorderPicture = "scrltop.png";
constexpr const char* kBottomBorderPicture = "scrlbot.png";


static_assert(kOnlineScoreCount == kOnlineListLength, "the page shows every row the service sends");
constexpr int kOnlineAllTime = 0;
constexpr int kOnlineLast24Hours = 1;

constexpr int kFirstRowY = 36;      // below the title
constexpr int kRowStep = 27;
constexpr int kRowHeight = 18;
constexpr int kColumnGap = 9;
constexpr int kStillListHeight = 350;  // shorter lists stand still...
constexpr float kStillListY = 150.0f;  // ...here
constexpr float kScrollRestartY = 500.0f;
constexpr float kScrollPixelsPerSecond = 20.0f;
constexpr int kNoticeY = 490;                   // below the still local list, above the bottom border
constexpr Color kNoticeColor = {150, 20, 20};   // dark red on the parchment
constexpr int kReplayHintY = 458;               // under the ten local rows, above the notice

enum ButtonIndex { ButtonLocal, ButtonLast24, ButtonAllTime, ButtonMenu, ButtonCount };

struct ButtonDef {
    int textId;
    int x, y;
};
constexpr ButtonDef kButtonDefs[ButtonCount] = {
    {TextViewLocal, 160, 576},        // ButtonLocal
    {TextViewLast24Hours, 320, 576},  // ButtonLast24
    {TextViewAllTime, 480, 576},      // ButtonAllTime
    {TextMainMenu, 640, 576},         // ButtonMenu
};

const Color& StateColor(int state) {
    switch (state) {
    case HighScoreButton::Hover: return ColorWhite();
    case HighScoreButton::Current: return ColorYellow();
    default: return ColorBlack();
    }
}

bool IsOnlineView(int view) { return view == ViewLast24Hours || view == ViewAllTime; }

void FillOnlineList(const std::vector<OnlineScore>& rows, std::string names[], std::string extras[], int scores[]) {
    for (int i = 0; i < kOnlineScoreCount; ++i) {
        bool filled = i < static_cast<int>(rows.size());
        names[i] = filled ? rows[i].name : "";
        extras[i] = filled ? rows[i].extra : "";
        scores[i] = filled ? rows[i].score : 0;
    }
}

// The longest prefix of text that is at most width pixels wide: names read from
// the file (or sent by a score service) may be of any length, and a row must
// never run off the page or over its neighbours.
std::string FitToWidth(const Font* font, const std::string& text, int width) {
    if (TextWidth(font, text) <= width) return text;
    size_t fits = 0, tooLong = text.size();  // a prefix of fits bytes fits, of tooLong does not
    while (tooLong - fits > 1) {
        size_t middle = fits + (tooLong - fits) / 2;
        if (TextWidth(font, text.substr(0, middle)) <= width) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    return text.substr(0, fits);
}

// Grows area (w == 0 means empty) to cover rect, both limited to the screen.
void Include(SDL_Rect& area, int x, int y, int w, int h) {
    int x1 = std::max(x, 0), y1 = std::max(y, 0);
    int x2 = std::min(x + w, kScreenWidth), y2 = std::min(y + h, kScreenHeight);
    if (x2 <= x1 || y2 <= y1) return;
    if (area.w > 0) {
        x1 = std::min<int>(x1, area.x);
        y1 = std::min<int>(y1, area.y);
        x2 = std::max<int>(x2, area.x + area.w);
        y2 = std::max<int>(y2, area.y + area.h);
    }
    area = {static_cast<Sint16>(x1), static_cast<Sint16>(y1), static_cast<Uint16>(x2 - x1),
            static_cast<Uint16>(y2 - y1)};
}

// Draws one line of the list at its place for this list position, first
// wiping where it was, and grows area by both places.
void DrawItem(SDL_Surface* screen, HighScoreItem& item, int offset, const int columnWidths[4],
              SDL_Rect& area) {
    const Font* font = getBlackFont();
    if (item.lastWidth > 0) {
        GetImage(kBackgroundPicture)
            ->DrawPart(screen, item.lastX, item.lastY, item.lastX, item.lastY, item.lastWidth, item.lastHeight);
        Include(area, item.lastX, item.lastY, item.lastWidth, item.lastHeight);
    }
    item.lastY = offset + item.y;
    item.lastHeight = font->Height();
    if (item.rank < 0) {
        item.lastWidth = TextWidth(font, item.text);
        item.lastX = (kScreenWidth - item.lastWidth) >> 1;
        font->DrawText(screen, item.lastX, item.lastY, item.text.c_str());
    } else {
        int total = columnWidths[0] + columnWidths[1] + columnWidths[2] + columnWidths[3];
        item.lastX = (kScreenWidth - total) >> 1;
        item.lastWidth = total;
        int x = item.lastX;
        font->DrawText(screen, x, item.lastY, std::to_string(item.rank).c_str());
        x += columnWidths[0];
        font->DrawText(screen, x, item.lastY, item.text.c_str());
        x += columnWidths[1];
        font->DrawText(screen, x, item.lastY, std::to_string(item.score).c_str());
        x += columnWidths[2];
        if (!item.extra.empty()) font->DrawText(screen, x, item.lastY, item.extra.c_str());
    }
    Include(area, item.lastX, item.lastY, item.lastWidth, item.lastHeight);
}

void DrawCentredMessage(SDL_Surface* screen, const char* text) {
    const Font* font = getFont(24);
    int w, h;
    font->MeasureText(text, &w, &h);
    font->DrawText(screen, ScreenCentredX(w), (kScreenHeight - h) >> 1, text);
}

// What the message view says: why the online lists are not there.
const char* OnlineMessage() {
    return ScoreServer().empty() ? GetExtraText(ExtraOnlineOff) : GetText(TextDownloadFailed);
}

// Below the local table, above the buttons, when the new score could not be
// saved: the player learns it where the score is shown, not at the end.
void DrawNotSavedNotice(SDL_Surface* screen) {
    if (LocalScoresSaveProblem().empty()) return;
    std::string notice = GetExtraText(ExtraNotSaved) + LocalScoresSaveProblem();
    DrawCentredColorText(screen, 18, kNoticeColor, kNoticeY, notice.c_str());
}
}  // namespace

bool HighScoreButton::Contains(int px, int py) const {
    return std::abs(px - x) * 2 <= width && std::abs(py - y) * 2 <= height;
}

HighScoreMode::HighScoreMode() {
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonDef& def = kButtonDefs[i];
        buttons_[i] = {def.x, def.y, 0, 0, GetText(def.textId), 18, HighScoreButton::Normal};
    }
}

HighScoreMode::~HighScoreMode() = default;

void HighScoreMode::StartAfresh() {
    download_.Abandon();
    for (int list = 0; list < 2; ++list) {
        for (int row = 0; row < kOnlineScoreCount; ++row) {
            onlineNames_[list][row].clear();
            onlineExtras_[list][row].clear();
            onlineScores_[list][row] = 0;
        }
    }
    for (std::string& extra : localExtras_) extra.clear();
    localReplays_ = false;
    view_ = ViewNone;
    listHeight_ = 0;
    scrollY_ = kRestartScroll;
    std::fill(std::begin(columnWidths_), std::end(columnWidths_), 0);
    onlineLoaded_ = false;
    for (HighScoreButton& button : buttons_) button.state = HighScoreButton::Normal;
    items_.clear();
}

const HighScoreButton& HighScoreMode::Button(int index) const {
    return buttons_[index];
}

void HighScoreMode::BuildList(const char* title, int count, const std::string* names, const int* scores,
                              const std::string* extras) {
    ClearList();
    listHeight_ = 0;
    items_.push_back(std::make_unique<HighScoreItem>(HighScoreItem{-1, title, 0, -1, -1, -1, -1, -1, ""}));
    const Font* font = getFont(18);
    // A name column as wide as the longest name the name entry takes, in the widest letter.
    const int nameColumn = TextWidth(font, std::string(kMaxNameLength, 'W'));
    std::fill(std::begin(columnWidths_), std::end(columnWidths_), 0);
    int y = kFirstRowY;
    int rank = 1;
    for (int i = 0; i < count; ++i, y += kRowStep) {
        if (names[i].empty()) continue;
        std::string extra = extras ? FitToWidth(font, extras[i], nameColumn) : "";
        std::string name = FitToWidth(font, names[i], nameColumn);
        items_.push_back(
            std::make_unique<HighScoreItem>(HighScoreItem{rank, name, y, -1, -1, -1, -1, scores[i], extra}));
        listHeight_ = y + kRowHeight;
        columnWidths_[0] = std::max(columnWidths_[0], TextWidth(font, std::to_string(rank)));
        columnWidths_[1] = std::max(columnWidths_[1], TextWidth(font, name));
        columnWidths_[2] = std::max(columnWidths_[2], TextWidth(font, std::to_string(scores[i])));
        if (extras) columnWidths_[3] = std::max(columnWidths_[3], TextWidth(font, extra));
        ++rank;
    }
    for (int c = 0; c < 3; ++c) columnWidths_[c] += kColumnGap;
    scrollY_ = kRestartScroll;
}

bool HighScoreMode::SetView(SDL_Surface* screen, int view) {
    // Only the button of the view on screen is yellow, also after a failed
    // online request left its button lit under the message view.
    for (int i = ButtonLocal; i <= ButtonAllTime; ++i) {
        if (buttons_[i].state == HighScoreButton::Current) buttons_[i].state = HighScoreButton::Normal;
    }
    view_ = view;
    if (view >= ViewLocal && view <= ViewAllTime) buttons_[view].state = HighScoreButton::Current;

    if (IsOnlineView(view) && !onlineLoaded_) {
        if (ScoreServer().empty()) {  // online scores switched off: nothing to ask, nothing to wait for
            view_ = ViewMessage;
            Redraw(screen);
            return false;
        }
        Redraw(screen);  // shows "Downloading High Scores..."
        FlushDirtyRegion(screen);
        // One request serves both online views: switching between them while
        // it runs waits for the same answer.
        if (!download_.Running()) {
            StartScoreClients();
            ScoreClient client(ScoreServer());
            download_.Start([client](const std::atomic<bool>& cancel) { return client.FetchLists(cancel); });
        }
        return true;
    }
    switch (view) {
    case ViewLocal:
        localReplays_ = MarkLocalReplays();
        BuildList(GetText(TextTitleLocal), kLocalScoreCount, GetLocalScores().Names(), GetLocalScores().Scores(),
                  localReplays_ ? localExtras_ : nullptr);
        break;
    case ViewLast24Hours:
        BuildList(GetText(TextTitleLast24Hours), kOnlineScoreCount, onlineNames_[kOnlineLast24Hours],
                  onlineScores_[kOnlineLast24Hours], onlineExtras_[kOnlineLast24Hours]);
        break;
    case ViewAllTime:
        BuildList(GetText(TextTitleAllTime), kOnlineScoreCount, onlineNames_[kOnlineAllTime],
                  onlineScores_[kOnlineAllTime], onlineExtras_[kOnlineAllTime]);
        break;
    default:
        FatalError("invalid _view(%i) in HighScoreMode::SetView()\n", view);
    }
    Redraw(screen);
    return true;
}

void HighScoreMode::Enter() {
    view_ = ViewNone;
    onlineLoaded_ = false;
    SDL_ShowCursor(SDL_ENABLE);
    MeasureButtons();
    for (HighScoreButton& button : buttons_) button.state = HighScoreButton::Normal;
    scrollY_ = kRestartScroll;
}

void HighScoreMode::Leave() {
    // A download still running is forgotten; its answer is never read.
    download_.Abandon();
    ClearList();
    SDL_ShowCursor(SDL_DISABLE);
}

Mode* HighScoreMode::Update(SDL_Surface* screen, int frameMs) {
    OnlineLists lists;
    if (download_.Poll(lists)) TakeOnlineLists(screen, lists);
    DrawList(screen, false, frameMs);
    return this;
}

void HighScoreMode::TakeOnlineLists(SDL_Surface* screen, const OnlineLists& lists) {
    if (!lists.ok) {
        fprintf(stderr, "Couldn't download the high scores from '%s': %s\n", ScoreServer().c_str(),
                lists.error.c_str());
        // On the local view the failure waits until an online view is asked for again.
        if (IsOnlineView(view_)) {
            view_ = ViewMessage;
            Redraw(screen);
        }
        return;
    }
    FillOnlineList(lists.allTime, onlineNames_[kOnlineAllTime], onlineExtras_[kOnlineAllTime],
                   onlineScores_[kOnlineAllTime]);
    FillOnlineList(lists.lastDay, onlineNames_[kOnlineLast24Hours], onlineExtras_[kOnlineLast24Hours],
                   onlineScores_[kOnlineLast24Hours]);
    onlineLoaded_ = true;
    if (IsOnlineView(view_)) SetView(screen, view_);
}

void HighScoreMode::Redraw(SDL_Surface* screen) {
    if (view_ == ViewNone) {
        SetView(screen, ViewLocal);  // draws the whole page itself
        return;
    }
    MeasureButtons();
    GetImage(kBackgroundPicture)->Draw(screen, 0, 0);
    GetImage(kTopBorderPicture)->Draw(screen, 0, 0);
    const Image* bottom = GetImage(kBottomBorderPicture);
    bottom->Draw(screen, 0, kScreenHeight - bottom->Height());
    // Every line was just wiped by the background: nothing is left to restore.
    for (auto& item : items_) item->lastWidth = -1;
    scrollY_ = kRestartScroll;
    DrawList(screen, true, 0);
    if (view_ == ViewLocal && localReplays_) {
        const char* hint = GetExtraText(ExtraReplayHint);
        int w = TextWidth(getFont(18), hint);
        getBlackFont()->DrawText(screen, (kScreenWidth - w) >> 1, kReplayHintY, hint);
    }
}

bool HighScoreMode::MarkLocalReplays() {
    bool any = false;
    for (int slot = 0; slot < kLocalScoreCount; ++slot) {
        bool has = !FindEntryReplay(GetLocalScores(), slot).empty();
        localExtras_[slot] = has ? GetExtraText(ExtraReplayMark) : "";
        any = any || has;
    }
    return any;
}

Mode* HighScoreMode::WatchLocalRow(int x, int y) {
    if (view_ != ViewLocal || !localReplays_) return nullptr;
    for (const auto& item : items_) {
        if (item->rank < 1 || x < item->lastX || x >= item->lastX + item->lastWidth || y < item->lastY ||
            y >= item->lastY + kRowStep)
            continue;
        // The rank counts the filled slots from the top.
        int slot = -1;
        for (int i = 0, filled = 0; i < kLocalScoreCount && slot < 0; ++i)
            if (!GetLocalScores().Name(i).empty() && ++filled == item->rank) slot = i;
        std::string path = slot < 0 ? "" : FindEntryReplay(GetLocalScores(), slot);
        Replay replay;
        if (path.empty()) return nullptr;
        ReplayReadResult read = LoadReplayFile(path, replay);
        if (!read.ok()) {
            std::fprintf(stderr, "%s\n", read.message.c_str());
            return nullptr;
        }
        return GetReplayMode()->Start(replay, this) ? GetReplayMode() : nullptr;
    }
    return nullptr;
}

void HighScoreMode::DrawList(SDL_Surface* screen, bool full, int frameMs) {
    int previous = static_cast<int>(scrollY_);
    SDL_Rect changed = {0, 0, 0, 0};
    if (view_ == ViewNone) SetView(screen, ViewLocal);

    if ((IsOnlineView(view_) && !onlineLoaded_) || view_ == ViewMessage) {
        scrollY_ = kRestartScroll;
        // The message stands still: drawn again every frame, its soft edges
        // would pile up into a ragged outline.
        if (!full) return;
        DrawCentredMessage(screen, view_ == ViewMessage ? OnlineMessage() : GetText(TextDownloading));
        changed = {0, 0, kScreenWidth, kScreenHeight};
    } else {
        float dt = static_cast<float>(frameMs);
        if (listHeight_ < kStillListHeight) {
            scrollY_ = kStillListY;
        } else {
            scrollY_ -= dt * 0.001f * kScrollPixelsPerSecond;
            if (scrollY_ < -listHeight_) scrollY_ = kScrollRestartY;
        }
        int offset = static_cast<int>(scrollY_);
        if (!full && offset == previous) return;
        for (auto& item : items_) DrawItem(screen, *item, offset, columnWidths_, changed);
        if (full && view_ == ViewLocal) DrawNotSavedNotice(screen);
        // A full redraw puts the borders and every button back, not only
        // what lies around the lines: a still list never reaches the buttons.
        if (full) changed = {0, 0, kScreenWidth, kScreenHeight};
    }
    if (changed.w > 0) DrawBordersAndButtons(screen, changed);
}

void HighScoreMode::DrawBordersAndButtons(SDL_Surface* screen, const SDL_Rect& area) {
    ClipGuard clip(screen);
    clip.Narrow(area.x, area.y, area.w, area.h);
    GetImage(kTopBorderPicture)->Draw(screen, 0, 0);
    const Image* bottom = GetImage(kBottomBorderPicture);
    bottom->Draw(screen, 0, kScreenHeight - bottom->Height());
    for (const HighScoreButton& button : buttons_) DrawButton(screen, button);
    clip.Restore();
}

void HighScoreMode::DrawButton(SDL_Surface* screen, const HighScoreButton& button) const {
    int bx = button.x - (button.width >> 1);
    int by = button.y - (button.height >> 1);
    ClipGuard clip(screen);
    clip.Narrow(bx, by, button.width, button.height);
    DrawColorText(screen, button.fontHeight, StateColor(button.state), bx, by, button.text);
    clip.Restore();
}

void HighScoreMode::MouseMove(SDL_Surface* screen, int x, int y) {
    const Image* bottom = GetImage(kBottomBorderPicture);
    int bottomTop = kScreenHeight - bottom->Height();
    for (HighScoreButton& button : buttons_) {
        if (button.state == HighScoreButton::Current) continue;
        int inside = button.Contains(x, y) ? HighScoreButton::Hover : HighScoreButton::Normal;
        if (inside == button.state) continue;
        int bx = button.x - (button.width >> 1);
        int by = button.y - (button.height >> 1);
        ClipGuard clip(screen);
        clip.Narrow(bx, by, button.width, button.height);
        bottom->DrawPart(screen, bx, by, bx, by - bottomTop, button.width, button.height);
        button.state = inside;
        DrawColorText(screen, button.fontHeight, StateColor(button.state), bx, by, button.text);
        clip.Restore();
    }
}

Mode* HighScoreMode::LeftDown(SDL_Surface* screen, int x, int y) {
    for (int i = 0; i < ButtonCount; ++i) {
        if (!buttons_[i].Contains(x, y)) continue;
        if (i == ButtonMenu) return GetMenuMode();
        SetView(screen, i);
        return this;
    }
    if (Mode* watching = WatchLocalRow(x, y)) return watching;
    return this;
}

Mode* HighScoreMode::KeyDown(SDL_Surface* screen, SDLKey key, int, int) {
    switch (key) {
    case SDLK_SPACE:
        SetView(screen, (view_ + 1) % 3);
        return this;
    case SDLK_ESCAPE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return GetMenuMode();
    default:
        return this;
    }
}

void HighScoreMode::MeasureButtons() {
    // Measured on first use: the table is read at start-up before the
    // fonts can be built.
    if (buttonsMeasured_) return;
    buttonsMeasured_ = true;
    for (HighScoreButton& button : buttons_) getFont(18)->MeasureText(button.text, &button.width, &button.height);
}

void HighScoreMode::ClearList() {
    items_.clear();
}

HighScoreMode* GetHighScoreMode() {
    static HighScoreMode mode;
    return &mode;
}
