// manifest.h -- reading the source manifests the asset builds write, and hashing files for them.
#ifndef SNUFFLEWICK_TESTS_SUPPORT_MANIFEST_H
#define SNUFFLEWICK_TESTS_SUPPORT_MANIFEST_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// SHA-256 of a string or of a file's bytes, as 64 lower-case hex digits;
// HashFile gives "missing" for a file that cannot be read.
std::string HashString(const std::string& bytes);
std::string HashFile(const std::filesystem::path& path);

struct ManifestEntry {
    std::string section;  // "source" or "output"
    std::string hash;
};

// The lines "<section> <sha256> <path>" of a manifest, by path relative to the
// repository; '#' lines are comments. Empty when the file is missing.
std::map<std::string, ManifestEntry> ReadManifest(const std::filesystem::path& manifest);

// "<section> <path>" of every entry whose file no longer has its hash.
std::vector<std::string> StaleEntries(const std::filesystem::path& repo,
                                      const std::map<std::string, ManifestEntry>& entries);

// Files under folder (relative to repo) that are not listed under section;
// the manifest itself and Python caches are passed over.
std::vector<std::string> UnlistedFiles(const std::filesystem::path& repo, const std::string& folder,
                                       const std::string& section, bool recurse,
                                       const std::map<std::string, ManifestEntry>& entries);

// One path per line, indented, for failure messages.
std::string ListPaths(const std::vector<std::string>& paths);

#endif
