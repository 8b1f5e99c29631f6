// continue_codes.cpp -- the sixteen continue phrases, each themed on the scene it resumes at.
#include "rules/continue_codes.h"

#include <cctype>

#include "rules/stages.h"

namespace {
// Entry s of each half is shown after section s and names something of the
// scene of section s + 1, where a game resumed with it would start.
constexpr const char* kPhrases[kContinuePhraseCount] = {
    // Easy
    "zebra stripes",       // 1: African Planes
    "jungle parrot",       // 2: Amazon Jungle
    "golden pharaoh",      // 3: Egypt
    "snowy chimney",       // 4: Winter Village
    "coral reef",          // 5: Underwater
    "yellow taxi cab",     // 6: New York
    "bat roost",           // 7: Cave
    "red dust storm",      // 8: Mars
    // Normal
    "lion pride roars",    // 9: African Planes
    "piranha river",       // 10: Amazon Jungle
    "sphinx riddle",       // 11: Egypt
    "sleigh bells",        // 12: Winter Village
    "sunken treasure",     // 13: Underwater
    "subway pretzel",      // 14: New York
    "glowing crystal",     // 15: Cave
    "rover tracks",        // 16: Mars
};
}  // namespace

const char* ContinuePhrase(int entry) {
    if (entry < 1 || entry > kContinuePhraseCount) return "";
    return kPhrases[entry - 1];
}

int ContinuePhraseEntry(GameType type, int finishedSection) {
    return type == GameEasy ? finishedSection : kSectionsWithCode + finishedSection;
}

std::string NormalisedPhrase(const std::string& typed) {
    std::string out;
    bool blankPending = false;
    for (char ch : typed) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (std::isspace(c)) {
            blankPending = !out.empty();
            continue;
        }
        if (blankPending) out += ' ';
        blankPending = false;
        out += static_cast<char>(std::tolower(c));
    }
    return out;
}

int FindContinuePhrase(const std::string& typed) {
    std::string wanted = NormalisedPhrase(typed);
    if (wanted.empty()) return 0;
    for (int entry = 1; entry <= kContinuePhraseCount; ++entry) {
        if (wanted == ContinuePhrase(entry)) return entry;
    }
    return 0;
}

bool FindContinuePoint(const std::string& typed, ContinuePoint& point) {
    int entry = FindContinuePhrase(typed);
    if (entry == 0) return false;
    // Entry s of a half is shown after section s and resumes at the next one.
    bool easy = entry <= kSectionsWithCode;
    int section = (easy ? entry : entry - kSectionsWithCode) + 1;
    if (FirstStageOfSection(section) > LastStage) return false;
    point = {section, easy ? GameEasy : GameNormal};
    return true;
}
