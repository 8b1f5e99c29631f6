// score_server.cpp -- the address of the online score service for this run.
#include "online/score_server.h"

namespace {
std::string& Address() {
    static std::string address;
    return address;
}

std::string& CaFile() {
    static std::string path;
    return path;
}

// Blanks around a setting can only be typing slips.
std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}
}  // namespace

const std::string& ScoreServer() { return Address(); }

void SetScoreServer(const std::string& baseUrl) { Address() = Trimmed(baseUrl); }

const std::string& ScoreCaFile() { return CaFile(); }

void SetScoreCaFile(const std::string& path) { CaFile() = Trimmed(path); }
