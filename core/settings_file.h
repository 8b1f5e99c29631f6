// settings_file.h -- the INI-style store behind "Grubbin.ini".
#ifndef SNUFFLEWICK_CORE_SETTINGS_FILE_H
#define SNUFFLEWICK_CORE_SETTINGS_FILE_H

#include <string>
#include <unordered_map>
#include <vector>

struct SettingsEntry {
    std::string key;
    std::string value;
};

struct SettingsSection {
    std::string name;
    std::vector<SettingsEntry> entries;
};

// Sections and keys are matched without regard to ASCII case and kept in the
// order of first appearance. Lookups go through an index by lower-case name,
// so a file of any size loads in time proportional to its length.
class SettingsFile {
public:
    bool Load(const char* fileName);
    // Writes the whole store; never leaves a half-written file behind: a
    // failed save keeps the old file and returns false.
    bool Save(const char* fileName = nullptr);
    // Why Save could not replace the file now, in a few words ("the folder is
    // read-only", "it is a folder"); "" when it could. Tries what Save does
    // (a file of its own beside the target) and removes what it made.
    std::string SaveProblem() const;

    bool TryGetString(const std::string& section, const std::string& key, std::string& out) const;
    bool GetString(const std::string& section, const std::string& key, std::string& out,
                   const std::string& defaultValue) const;
    bool TryGetInt(const std::string& section, const std::string& key, int& out) const;
    void GetInt(const std::string& section, const std::string& key, int& out, int defaultValue) const;
    bool SetString(const std::string& section, const std::string& key, const std::string& value);
    bool SetInt(const std::string& section, const std::string& key, int value);

    const std::vector<SettingsSection>& Sections() const { return sections_; }
    const std::string& FileName() const { return fileName_; }
    bool HasSection(const std::string& section) const { return FindSection(section) != kNone; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    using Index = std::unordered_map<std::string, size_t>;  // lower-case name -> place in its list

    size_t FindSection(const std::string& name) const;
    size_t FindOrAddSection(const std::string& name);
    void StoreEntry(size_t section, const std::string& key, const std::string& value);

    std::string fileName_;
    std::vector<SettingsSection> sections_;
    Index sectionIndex_;
    std::vector<Index> entryIndex_;  // one per section, in the same order
};

#endif
