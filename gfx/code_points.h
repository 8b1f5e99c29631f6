// code_points.h -- reading a text the way the fonts read it: one byte per character, UTF-8 after a byte-order mark.
#ifndef SNUFFLEWICK_GFX_CODE_POINTS_H
#define SNUFFLEWICK_GFX_CODE_POINTS_H

#include <cstdint>

inline constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// Reads the code points of a text: one per byte, or UTF-8 after a byte-order
// mark. Continuation bytes are taken on trust (their top bits are ignored); a
// sequence cut short by the terminating zero ends the text.
class CodePointReader {
public:
    explicit CodePointReader(const char* text) : p_(reinterpret_cast<const unsigned char*>(text)) {
        if (p_[0] == kByteOrderMark[0] && p_[1] == kByteOrderMark[1] && p_[2] == kByteOrderMark[2]) {
            utf8_ = true;
            p_ += 3;
        }
    }

    bool Next(uint32_t& cp) {
        unsigned b = *p_;
        if (b == 0) return false;
        ++p_;
        if (!utf8_ || b < 0x80) {
            cp = b;
            return true;
        }
        int more = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
        cp = more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
        for (int i = 0; i < more; ++i) {
            unsigned next = *p_;
            if (next == 0) return false;
            ++p_;
            cp = (cp << 6) | (next & 0x3F);
        }
        return true;
    }

private:
    const unsigned char* p_;
    bool utf8_ = false;
};

#endif
