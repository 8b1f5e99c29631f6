// settings_file.h -- the INI-style store behind "Grubbin.ini".
#ifndef SNUFFLEWICK_CORE_SETTINGS_FILE_H
#define SNUFFLEWICK_CORE_SETTINGS_FILE_H

#include <string>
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
// order of first appearance.
class SettingsFile {
public:
    bool Load(const char* fileName);
    // Writes the whole store; never leaves a half-written file behind: a
    // failed save keeps the old file and returns false.
    bool Save(const char* fileName = nullptr);

    bool TryGetString(const std::string& section, const std::string& key, std::string& out) const;
    bool GetString(const std::string& section, const std::string& key, std::string& out,
                   const std::string& defaultValue) const;
    bool TryGetInt(const std::string& section, const std::string& key, int& out) const;
    void GetInt(const std::string& section, const std::string& key, int& out, int defaultValue) const;
    bool SetString(const std::string& section, const std::string& key, const std::string& value);
    bool SetInt(const std::string& section, const std::string& key, int value);

    const std::vector<SettingsSection>& Sections() const { return sections_; }
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    std::vector<SettingsSection> sections_;
};

#endif
