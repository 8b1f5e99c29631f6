// settings_backup.cpp -- telling a foreign settings file and copying it aside.
#include "core/settings_backup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/settings_file.h"

namespace {
constexpr size_t kChunkBytes = 64 * 1024;
constexpr const char* kBackupSuffix = ".bak";
constexpr int kMostBackups = 1000;

// What the raw bytes tell: whether there are any, a NUL among them, a UTF-16 mark in front.
struct RawLook {
    bool opened = false;
    bool empty = true;
    bool nul = false;
    bool utf16 = false;
};

RawLook LookAt(const std::string& path) {
    RawLook look;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return look;
    look.opened = true;
    char chunk[kChunkBytes];
    size_t read;
    bool first = true;
    // Stops at the first NUL, as that alone settles the answer.
    while (!look.nul && (read = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (first && read >= 2) {
            unsigned char a = static_cast<unsigned char>(chunk[0]), b = static_cast<unsigned char>(chunk[1]);
            // The two byte orders of the UTF-16 mark, looked for only at the very start of the
            // file.
            look.utf16 = (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF);
        }
        first = false;
        look.empty = false;
        look.nul = std::memchr(chunk, '\0', read) != nullptr;
    }
    std::fclose(file);
    return look;
}
}  // namespace

bool IsForeignSettingsFile(const std::string& path, const SettingsFile& settings,
                           std::initializer_list<const char*> knownSections) {
    RawLook look = LookAt(path);
    if (!look.opened || look.empty) return false;  // nothing there to lose
    if (look.nul || look.utf16) return true;
    // One known section is enough to accept the file as the game's own.
    for (const char* section : knownSections) {
        if (settings.HasSection(section)) return false;
    }
    return true;
}

namespace {
// Copies from to a new file to; false with errno EEXIST when to is there already.
bool CopyToNewFile(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(to.c_str(), "wbx");  // x: never over a file that exists
    if (!out) {
        int error = errno;
        std::fclose(in);
        errno = error;
        return false;
    }
    char chunk[kChunkBytes];
    size_t read;
    bool ok = true;
    while (ok && (read = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        ok = std::fwrite(chunk, 1, read, out) == read;
    }
    ok = !std::ferror(in) && ok;
    std::fclose(in);
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::remove(to.c_str());
    if (!ok) errno = EIO;
    return ok;
}
}  // namespace

std::string BackUpFile(const std::string& path) {
    for (int number = 0; number < kMostBackups; ++number) {
        std::string backup = path + kBackupSuffix;
        if (number > 0) backup += "." + std::to_string(number);
        if (CopyToNewFile(path, backup)) return backup;
        if (errno != EEXIST) return "";
    }
    return "";
}
