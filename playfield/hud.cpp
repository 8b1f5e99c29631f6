// hud.cpp -- the top band's labels and icons, and the boxes in the middle of the play screen.
#include "playfield/hud.h"

#include <algorithm>
#include <string>

#include "core/text_table.h"
#include "gfx/font.h"
#include "gfx/screen_size.h"
#include "playfield/map_renderer.h"
#include "playfield/playfield_graphics.h"
#include "rules/frame_changes.h"
#include "rules/play_state.h"
#include "rules/stages.h"

namespace {

std::vector<TextLabel*>& Registry() {
    static std::vector<TextLabel*> labels;
    return labels;
}

SDL_Rect g_messageBox = {0, 0, 0, 0};

// What each icon's square shows now, as far as DrawPowerUpIcons knows.
enum class IconSquare { Unknown, Icon, Scene };
IconSquare g_iconSquares[kPowerUpKindCount] = {};  // Unknown

bool Meet(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

void DrawMessageBox(SDL_Surface* screen) {
    int x = (kScreenWidth - messageBoxPicture.Width()) / 2;
    int y = (kScreenHeight - messageBoxPicture.Height()) / 2;
    messageBoxPicture.Draw(screen, x, y);
    ForgetPowerUpIcons(x, y, messageBoxPicture.Width(), messageBoxPicture.Height());
    g_messageBox = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(messageBoxPicture.Width()),
                    static_cast<Uint16>(messageBoxPicture.Height())};
}

void SetNumberLabel(SDL_Surface* screen, TextLabel& label, int x, int textId, int n) {
    std::string text = std::string(GetText(textId)) + std::to_string(n);
    label.SetText(screen, x, 0, text.c_str());
}
}  // namespace

TextLabel::TextLabel() : font_(getFont(18)) { Registry().push_back(this); }

TextLabel::~TextLabel() {
    std::vector<TextLabel*>& labels = Registry();
    labels.erase(std::remove(labels.begin(), labels.end(), this), labels.end());
}

void TextLabel::SetText(SDL_Surface* screen, int x, int y, const char* text) {
    Erase(screen);
    text_ = text;
    font_->MeasureText(text, &width_, &height_);
    x_ = x;
    y_ = y;
    font_->DrawText(screen, x, y, text);
    ForgetPowerUpIcons(x, y, width_, height_);
}

void TextLabel::Erase(SDL_Surface* screen) {
    if (width_ != 0 && height_ != 0) RedrawPlayfieldRect(screen, x_, y_, width_, height_, this, true);
    x_ = y_ = -1;
    width_ = height_ = 0;
    text_.clear();
}

void TextLabel::Redraw(SDL_Surface* screen) {
    if (text_.empty()) return;
    font_->DrawText(screen, x_, y_, text_.c_str());
    // It painted inside the clip only. A label forgotten by a full redraw
    // keeps its text but not its size.
    const SDL_Rect& clip = screen->clip_rect;
    if (width_ == 0) {
        ForgetPowerUpIcons(clip.x, clip.y, clip.w, clip.h);
        return;
    }
    int left = std::max(x_, static_cast<int>(clip.x)), top = std::max(y_, static_cast<int>(clip.y));
    int right = std::min(x_ + width_, clip.x + clip.w), bottom = std::min(y_ + height_, clip.y + clip.h);
    if (right > left && bottom > top) ForgetPowerUpIcons(left, top, right - left, bottom - top);
}

bool TextLabel::MayShowIn(const SDL_Rect& r) const {
    if (text_.empty()) return false;
    if (width_ == 0) return true;  // drawn at (-1, -1) to a width it no longer knows
    return Meet(x_, y_, width_, height_, r.x, r.y, r.w, r.h);
}

void TextLabel::ResetPosition() {
    x_ = y_ = -1;
    width_ = height_ = 0;
}

HudLabels& GetHudLabels() {
    static HudLabels labels;
    return labels;
}

void ResetAllLabels() {
    for (TextLabel* label : Registry()) label->ResetPosition();
}

void RedrawAllLabelsExcept(SDL_Surface* screen, TextLabel* except) {
    // Callers narrow the clip to what they restore; a label wholly outside it
    // would draw nothing, glyph by glyph.
    const SDL_Rect& clip = screen->clip_rect;
    for (TextLabel* label : Registry())
        if (label != except && label->MayShowIn(clip)) label->Redraw(screen);
}

int HudStageNumber(int stage) {
    // The band names the scene, so it counts the stages of that scene: four
    // each, stage 5 being the first of the second scene.
    return PositionInScene(stage);
}

void UpdateHud(SDL_Surface* screen, const HudValues& values) {
    HudLabels& hud = GetHudLabels();
    SetNumberLabel(screen, hud.sceneBox, kSceneBoxX, 26, values.scene);
    SetNumberLabel(screen, hud.stageBox, kStageBoxX, 27, HudStageNumber(values.stage));
    SetNumberLabel(screen, hud.scoreBox, kScoreBoxX, 31, values.score);
    SetNumberLabel(screen, hud.livesBox, kLivesBoxX, 33, values.lives);
}

void UpdateBonusBox(SDL_Surface* screen, int seconds) {
    if (seconds != 0) SetNumberLabel(screen, GetHudLabels().bonusBox, kBonusBoxX, 38, seconds);
    else GetHudLabels().bonusBox.Erase(screen);
}

void DrawPowerUpIcons(SDL_Surface* screen, int shownIcons) {
    for (int i = 0; i < kPowerUpKindCount; ++i) {
        bool shown = (shownIcons >> i & 1) != 0;
        IconSquare wanted = shown ? IconSquare::Icon : IconSquare::Scene;
        // Drawing the same again would change no pixel, and would put the
        // corner in every frame's screen update.
        if (g_iconSquares[i] == wanted) continue;
        if (shown)
            hudIcons.DrawPart(screen, IconX(i), kIconY, 0, kIconSize * i, kIconSize, kIconSize);
        else
            RedrawPlayfieldRect(screen, IconX(i), kIconY, kIconSize, kIconSize, nullptr, true);
        g_iconSquares[i] = wanted;
    }
}

void ForgetPowerUpIcons(int x, int y, int w, int h) {
    for (int i = 0; i < kPowerUpKindCount; ++i)
        if (Meet(x, y, w, h, IconX(i), kIconY, kIconSize, kIconSize)) g_iconSquares[i] = IconSquare::Unknown;
}

void ForgetAllPowerUpIcons() {
    for (IconSquare& square : g_iconSquares) square = IconSquare::Unknown;
}

void ShowPauseBox(SDL_Surface* screen) {
    DrawMessageBox(screen);
    const char* text = GetText(TextGamePaused);
    int w = 0, h = 0;
    MeasureText(text, &w, &h);
    DrawText(screen, (kScreenWidth - w) / 2, (kScreenHeight - h) / 2, text);
}

void ShowCommentBox(SDL_Surface* screen, const char* text) {
    DrawMessageBox(screen);
    int w = 0, h = 0;
    MeasureText(text, &w, &h);
    DrawText(screen, (kScreenWidth - w) / 2, (200 - h) * 3 / 2, text);
    const char* prompt = GetText(TextPressSpaceToContinue);
    MeasureText(prompt, &w, &h);
    DrawText(screen, (kScreenWidth - w) / 2, (h + kScreenHeight) / 2, prompt);
}

void CloseMessageBox(SDL_Surface* screen) {
    RedrawPlayfieldRect(screen, g_messageBox.x, g_messageBox.y, g_messageBox.w, g_messageBox.h, nullptr, true);
}

SDL_Rect MessageBoxRect() { return g_messageBox; }
