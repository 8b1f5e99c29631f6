// credits_table.h -- the records of the credits roll, in the order they roll.
#ifndef SNUFFLEWICK_SCREENS_CREDITS_TABLE_H
#define SNUFFLEWICK_SCREENS_CREDITS_TABLE_H

struct Color;

// One record of the roll: a heading (text id), a separator picture, a large or
// a small text line, or a spacer (nothing at all, 18 pixels of space).
struct CreditRecord {
    const char* text;           // a line's text; null for headings, pictures, spacers
    int textId;                 // a heading's text id; -1 otherwise
    int fontHeight;             // 24 or 18 for text, 0 otherwise
    const Color& (*color)();    // text colour; null for pictures and spacers
    const char* pictureName;    // the separator picture, or null
};

constexpr int kCreditSpacerHeight = 18;

bool IsSpacer(const CreditRecord& record);

extern const CreditRecord kCredits[];
extern const int kCreditCount;

#endif
