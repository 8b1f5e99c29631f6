// score_server.cpp -- the address of the online score service for this run.
#include "online/score_server.h"

namespace {
std::string& Address() {
    static std::string address;
    return address;
}
}  // namespace

const std::string& ScoreServer() { return Address(); }

void SetScoreServer(const std::string& baseUrl) {
    // Blanks around the address can only be typing slips.
    size_t first = baseUrl.find_first_not_of(" \t");
    size_t last = baseUrl.find_last_not_of(" \t");
    Address() = first == std::string::npos ? "" : baseUrl.substr(first, last - first + 1);
}
