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
    // failed save keeps the old file and returns false, and SaveError says why.
    bool Save(const char* fileName = nullptr);
    // The system's words for why the last Save failed ("No space left on
    // device"); "" after a save that worked.
    const std::string& SaveError() const { return saveError_; }
    // Empties the store; the file name stays.
    void Clear();
    // Removes the temporaries beside the file that a copy of the game killed
    // in the middle of a save left behind: only names of the save's own
    // pattern, owned by this user, unlocked and at least a few seconds old, so
    // that a save another copy is making meanwhile is never touched. Returns
    // how many went.
    int RemoveStaleTemporaries() const;
    // Why Save could not replace the file now, in a few words and the
    // system's ("the disk is full: No space left on device", "it is a
    // folder"); "" when it could. Tries what Save does (writes a file of its
    // own beside the target and flushes it to the disk) and removes it.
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
    std::string saveError_;
    std::vector<SettingsSection> sections_;
    Index sectionIndex_;
    std::vector<Index> entryIndex_;  // one per section, in the same order
};

#endif
