// flying_texts.h -- point amounts and notices that travel to their label on the top band.
#ifndef SNUFFLEWICK_RULES_FLYING_TEXTS_H
#define SNUFFLEWICK_RULES_FLYING_TEXTS_H

#include <string>
#include <vector>

struct PlaySession;

struct FlyingText {
    int x, y;
    int targetX, targetY;
    int width, height;
    int carry;   // ms not yet turned into steps
    int err;     // line-stepping error term
    int adx, ady;
    int stepX, stepY;
    std::string text;
};

constexpr int kFlyingStepMs = 5;  // one pixel along the longer axis

void AddFlyingText(PlaySession& session, int x1, int y1, int x2, int y2, const char* text);
void AddFlyingNumber(PlaySession& session, int x1, int y1, int x2, int y2, int n);
// Moves every text (each leaves its old place on the screen and is shown at
// its new one); arrived ones leave the list.
void UpdateFlyingTexts(PlaySession& session, int dt);
// Drops every text at once (a new game does not finish the last one's flights).
void ClearFlyingTexts(PlaySession& session);
int FlyingTextCount(const PlaySession& session);

#endif
