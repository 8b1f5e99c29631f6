// score_rules.cpp -- the name rules, the extra text and the time stamps of the score service.
#include "server/score_rules.h"

#include <ctime>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is
// not well formed (overlong forms, surrogates and code points past U+10FFFF
// included).
size_t DecodeUtf8(const std::string& text, size_t i, uint32_t& code) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length;
    uint32_t minimum;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool IsControl(uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Marks that turn the direction of the text around them: a name holding one
// could make the rows after it on a page or a screen read backwards.
bool IsDirectionControl(uint32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

// Characters that draw nothing, or only space: a name of these alone looks empty.
bool LooksBlank(uint32_t code) {
    static const uint32_t kBlank[][2] = {
        {0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x115F, 0x1160},
        {0x1680, 0x1680}, {0x17B4, 0x17B5}, {0x180B, 0x180E}, {0x2000, 0x200D}, {0x2028, 0x2029},
        {0x202F, 0x202F}, {0x205F, 0x2064}, {0x206A, 0x206F}, {0x2800, 0x2800}, {0x3000, 0x3000},
        {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xE0000, 0xE007F},
    };
    for (const auto& range : kBlank)
        if (code >= range[0] && code <= range[1]) return true;
    return false;
}
}  // namespace

std::string CheckName(const std::string& raw, std::string& trimmed) {
    size_t begin = 0, end = raw.size();
    while (begin < end && IsBlank(raw[begin])) ++begin;
    while (end > begin && IsBlank(raw[end - 1])) --end;
    trimmed = raw.substr(begin, end - begin);
    int characters = 0;
    bool visible = false;
    for (size_t i = 0; i < trimmed.size();) {
        uint32_t code;
        size_t length = DecodeUtf8(trimmed, i, code);
        if (length == 0) return "name must be valid UTF-8";
        if (IsControl(code)) return "name must not hold control characters";
        if (IsDirectionControl(code)) return "name must not hold text-direction controls";
        if (code == ';') return "name must not hold ';'";
        visible = visible || !LooksBlank(code);
        ++characters;
        i += length;
    }
    if (characters == 0) return "name must not be empty";
    if (!visible) return "name must show at least one visible character";
    if (characters > kNameMaxCharacters) return "name must be at most 20 characters";
    return "";
}

const char* DifficultyName(Difficulty difficulty) { return difficulty == Difficulty::Easy ? "easy" : "normal"; }

bool ParseDifficulty(const std::string& text, Difficulty& out) {
    if (text == "easy") {
        out = Difficulty::Easy;
    } else if (text == "normal") {
        out = Difficulty::Normal;
    } else {
        return false;
    }
    return true;
}

std::string ExtraText(int stage, Difficulty difficulty) {
    // The game's own words: "Stage " (its stage label), "Easy" and "Normal" (its difficulty names).
    return "Stage " + std::to_string(stage) + (difficulty == Difficulty::Easy ? ", Easy" : ", Normal");
}

std::string IsoTimeUtc(int64_t ms) {
    time_t seconds = static_cast<time_t>(ms / 1000);
    struct tm parts;
    gmtime_r(&seconds, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}
