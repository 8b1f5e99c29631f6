// settings_backup.h -- keeping a settings file the game cannot read before it is written over.
#ifndef SNUFFLEWICK_CORE_SETTINGS_BACKUP_H
#define SNUFFLEWICK_CORE_SETTINGS_BACKUP_H

#include <initializer_list>
#include <string>

class SettingsFile;

// Whether the file at path, as read into settings, is something other than a
// settings file: it has bytes, and holds NUL bytes, begins with a UTF-16
// byte-order mark, or has none of the sections named. Such a file is not
// the game's own and would be lost when the settings are written.
bool IsForeignSettingsFile(const std::string& path, const SettingsFile& settings,
                           std::initializer_list<const char*> knownSections);

// Copies the file at path, byte for byte, to the first of path.bak,
// path.bak.1, path.bak.2 ... that does not exist yet, so that no earlier
// backup is ever written over. Returns the backup's name, or "" when no copy
// could be made (a half-written copy is removed).
std::string BackUpFile(const std::string& path);

#endif
