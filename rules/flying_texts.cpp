// flying_texts.cpp -- texts that fly a straight pixel line, one pixel every 5 ms.
#include "rules/flying_texts.h"

#include <cstdlib>

#include "gfx/glyph_measure.h"
#include "rules/frame_changes.h"
#include "rules/play_session.h"

namespace {
int Sign(int v) { return (v > 0) - (v < 0); }

// One pixel along the longer axis; false once the text stands on its target.
bool StepOnce(FlyingText& f) {
    if (f.adx >= f.ady) {
        if (f.x == f.targetX) return false;
        f.x += f.stepX;
        f.err += f.ady;
        if (f.err >= f.adx && f.y != f.targetY) {
            f.y += f.stepY;
            f.err -= f.adx;
        }
    } else {
        if (f.y == f.targetY) return false;
        f.y += f.stepY;
        f.err += f.adx;
        if (f.err >= f.ady && f.x != f.targetX) {
            f.x += f.stepX;
            f.err -= f.ady;
        }
    }
    return true;
}

// Moves the text by the steps dt buys; true when it has arrived.
bool Advance(FlyingText& f, int dt) {
    int total = f.carry + dt;
    int steps = total / kFlyingStepMs;
    f.carry = total % kFlyingStepMs;
    for (int s = 0; s < steps; ++s)
        if (!StepOnce(f)) return true;
    return false;
}
}  // namespace

void AddFlyingText(PlaySession& session, int x1, int y1, int x2, int y2, const char* text) {
    FlyingText f;
    f.x = x1;
    f.y = y1;
    f.targetX = x2;
    f.targetY = y2;
    // The small font's width, from its table: the rules load no font picture.
    f.width = GlyphTextWidth(kGlyphTable18, text);
    f.height = kSmallFontHeight;
    f.carry = f.err = 0;
    f.adx = std::abs(x2 - x1);
    f.ady = std::abs(y2 - y1);
    f.stepX = Sign(x2 - x1);
    f.stepY = Sign(y2 - y1);
    f.text = text;
    session.flyingTexts.push_back(f);
}

void AddFlyingNumber(PlaySession& session, int x1, int y1, int x2, int y2, int n) {
    AddFlyingText(session, x1, y1, x2, y2, std::to_string(n).c_str());
}

void UpdateFlyingTexts(PlaySession& session, int dt) {
    std::vector<FlyingText>& texts = session.flyingTexts;
    if (dt != 0) {
        size_t i = 0;
        while (i < texts.size()) {
            FlyingText& f = texts[i];
            FlyingTextLeft(session, f.x, f.y, f.width, f.height);
            if (Advance(f, dt)) {
                texts[i] = texts.back();  // the last text takes the arrived one's place
                texts.pop_back();
                continue;
            }
            ++i;
        }
    }
    if (!texts.empty()) FlyingTextsShown(session, static_cast<int>(texts.size()));  // none: nothing to draw
}

void ClearFlyingTexts(PlaySession& session) { session.flyingTexts.clear(); }
int FlyingTextCount(const PlaySession& session) { return static_cast<int>(session.flyingTexts.size()); }
