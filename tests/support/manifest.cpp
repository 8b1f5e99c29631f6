// manifest.cpp -- SHA-256 (OpenSSL's) and the manifest reader shared by the picture and sound manifest tests.
#include "tests/support/manifest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Hashes files with SHA-256 and checks a recorded list of paths against the disk in both
// directions. ReadManifest builds a map keyed by path; StaleEntries walks it and hashes each
// listed file again, while UnlistedFiles walks a folder and looks each file up in it. Failures
// come back as the plain strings "unhashed" and "missing", which can't equal a 64-digit hash, so a
// listed file that is gone counts as stale.
std::string HashString(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr)) return "unhashed";
    char hex[2 * EVP_MAX_MD_SIZE + 1];
    // Byte i fills two digits at offset 2 * i; the terminator snprintf adds is overwritten by the
    // next pass, so 32 bytes become 64 digits.
    for (unsigned int i = 0; i < size; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return std::string(hex, 2 * size);
}

std::string HashFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "missing";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return HashString(bytes.str());
}

std::map<std::string, ManifestEntry> ReadManifest(const fs::path& manifest) {
    std::map<std::string, ManifestEntry> entries;
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ManifestEntry e;
        std::string path;
        fields >> e.section >> e.hash >> path;
        // A path listed twice keeps its later line.
        entries[path] = e;
    }
    return entries;
}

std::vector<std::string> StaleEntries(const fs::path& repo, const std::map<std::string, ManifestEntry>& entries) {
    std::vector<std::string> stale;
    for (const auto& [path, entry] : entries)
        if (HashFile(repo / path) != entry.hash) stale.push_back(entry.section + " " + path);
    return stale;
}

std::vector<std::string> UnlistedFiles(const fs::path& repo, const std::string& folder, const std::string& section,
                                       bool recurse, const std::map<std::string, ManifestEntry>& entries) {
    std::vector<std::string> unlisted;
    auto visit = [&](const fs::directory_entry& item) {
        if (!item.is_regular_file()) return;
        // The map's keys are relative to the repository, so the path found on disk must take the
        // same form, with forward slashes, before the lookup.
        std::string rel = fs::relative(item.path(), repo).generic_string();
        if (item.path().filename() == "MANIFEST.sha256" || rel.find("__pycache__") != std::string::npos) return;
        auto found = entries.find(rel);
        // Being listed under the other section is not enough: a file recorded as "source" is
        // reported when "output" is asked for.
        if (found == entries.end() || found->second.section != section) unlisted.push_back(rel);
    };
    if (recurse) {
        for (const auto& item : fs::recursive_directory_iterator(repo / folder)) visit(item);
    } else {
        for (const auto& item : fs::directory_iterator(repo / folder)) visit(item);
    }
    return unlisted;
}

std::string ListPaths(const std::vector<std::string>& paths) {
    std::string s;
    for (const auto& p : paths) s += "  " + p + "\n";
    return s;
}
