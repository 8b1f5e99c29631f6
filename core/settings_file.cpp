// settings_file.cpp -- reading, querying and safely rewriting the INI-style store.
#include "core/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/text_file.h"

namespace {
// Blanks cut from the start of a name or value, and from its end (which also
// drops vertical tabs and form feeds).
bool LeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool TrailingBlank(char c) { return LeadingBlank(c) || c == '\v' || c == '\f'; }

// Room for a section's keys from the start: the game's own sections hold
// about this many, and growing a list one key at a time costs a file of many
// small sections most of its load.
constexpr size_t kEntriesAtFirst = 16;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Two names match exactly when their lower-case forms are equal: the key of the index.
std::string Folded(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) c = LowerAscii(c);
    return folded;
}

// Drops the mark and all that follows it; a line without the mark stays as it is.
void CutAt(std::string& line, char mark) {
    size_t at = line.find(mark);
    if (at != std::string::npos) line.erase(at);
}

// The part of text[from, to) without its blanks, as [from, to). Plain loops:
// a file of a million lines spends most of its load here.
void TrimRange(const std::string& text, size_t& from, size_t& to) {
    while (to > from && TrailingBlank(text[to - 1])) --to;
    while (from < to && LeadingBlank(text[from])) ++from;
}

void Trim(std::string& text) {
    size_t from = 0, to = text.size();
    TrimRange(text, from, to);
    text.erase(to);
    text.erase(0, from);
}

// The leading decimal integer of text, clamped to the range of int; no digits give 0.
int LeadingInt(const std::string& text) {
    // Text after the digits is ignored: "12abc" gives 12, while "abc" and "+-5" give 0.
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    long long magnitude = 0;
    // One more than INT_MAX, 2147483648, because that is the magnitude of INT_MIN; "-2147483648"
    // must come through unclamped.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLimit) magnitude = kLimit;  // saturate; more digits cannot lower it
    }
    if (negative) return magnitude >= kLimit ? INT_MIN : static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

std::string Serialise(const std::vector<SettingsSection>& sections) {
    std::string text;
    for (const SettingsSection& section : sections) {
        text += "[" + section.name + "]\r\n";
        for (const SettingsEntry& entry : section.entries) {
            text += entry.key + "=" + entry.value + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

// write may take only part of the text, so the loop moves on by what was taken and retries when a
// signal interrupts it.
bool WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// The permissions a freshly created file would get, or those of the file replaced.
mode_t PermissionsFor(const char* fileName) {
    struct stat old;
    if (stat(fileName, &old) == 0) return old.st_mode & 07777;
    // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 a new file gets 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
}  // namespace

size_t SettingsFile::FindSection(const std::string& name) const {
    auto found = sectionIndex_.find(Folded(name));
    return found == sectionIndex_.end() ? kNone : found->second;
}

size_t SettingsFile::FindOrAddSection(const std::string& name) {
    auto placed = sectionIndex_.try_emplace(Folded(name), sections_.size());
    if (placed.second) {
        sections_.push_back(SettingsSection{name, {}});
        sections_.back().entries.reserve(kEntriesAtFirst);
        entryIndex_.emplace_back();
    }
    return placed.first->second;
}

// A key seen again keeps its first place and spelling and takes the new value.
void SettingsFile::StoreEntry(size_t section, const std::string& key, const std::string& value) {
    std::vector<SettingsEntry>& entries = sections_[section].entries;
    auto placed = entryIndex_[section].try_emplace(Folded(key), entries.size());
    if (placed.second) {
        entries.push_back(SettingsEntry{key, value});
    } else {
        entries[placed.first->second].value = value;
    }
}

bool SettingsFile::Load(const char* fileName) {
    if (!fileName) return false;
    sections_.clear();
    sectionIndex_.clear();
    entryIndex_.clear();
    fileName_ = fileName;
    TextFile file;
    if (!file.Open(fileName, "rb")) return false;

    size_t current = kNone;
    std::string line, key, value;
    while (file.ReadLine(line, true)) {
        CutAt(line, ';');
        Trim(line);
        if (line.empty()) continue;
        if (line[0] == '[') {
            // The last character is taken to be ']' whatever it is; a lone '['
            // names the section with the empty name.
            std::string name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
            Trim(name);
            current = FindOrAddSection(name);
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        size_t keyFrom = 0, keyTo = equals, valueFrom = equals + 1, valueTo = line.size();
        TrimRange(line, keyFrom, keyTo);
        TrimRange(line, valueFrom, valueTo);
        key.assign(line, keyFrom, keyTo - keyFrom);
        value.assign(line, valueFrom, valueTo - valueFrom);
        if (current == kNone) current = FindOrAddSection("");
        StoreEntry(current, key, value);
    }
    return true;
}

namespace {
// Temporary files beside the settings file are named "<file>.XXXXXX.tmp" (six
// letters or digits): a name no player gives a file, so that a start may
// remove the ones a killed copy left behind.
constexpr const char* kTempPattern = ".XXXXXX.tmp";
constexpr int kTempSuffixLength = 4;  // ".tmp"
constexpr int kTempRandomLength = 6;
// A temporary this old that nobody holds locked is no save in progress.
constexpr int kStaleTempSeconds = 10;
// The probe writes at least this much, so that a disk with no block left says so now.
constexpr size_t kProbeBytes = 4096;

// A temporary beside target, open for writing and locked against the clean-up
// of another copy starting meanwhile; -1 (errno set) when none can be made.
int MakeLockedTemp(const std::string& target, std::string& temp) {
    temp = target + kTempPattern;
    int fd = mkstemps(&temp[0], kTempSuffixLength);
    if (fd < 0) return -1;
    flock(fd, LOCK_EX);
    return fd;
}

// Writes text to fd, flushes it to the disk and closes fd; "" or why not.
std::string WriteFlushClose(int fd, const std::string& text) {
    std::string why;
    if (!WriteAll(fd, text)) why = std::strerror(errno);
    if (fsync(fd) != 0 && why.empty()) why = std::strerror(errno);
    if (close(fd) != 0 && why.empty()) why = std::strerror(errno);
    return why;
}

bool IsTempName(const std::string& name, const std::string& base) {
    const std::string suffix = kTempPattern + 1 + kTempRandomLength;  // ".tmp"
    if (name.size() != base.size() + 1 + kTempRandomLength + suffix.size()) return false;
    if (name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') return false;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    for (int i = 0; i < kTempRandomLength; ++i) {
        char c = name[base.size() + 1 + i];
        bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) return false;
    }
    return true;
}

// Whether the temporary at path was left by a copy that is gone: a plain file,
// not locked by a save in progress, and not so new that its writer may not
// have locked it yet.
bool IsStaleTemp(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool stale = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                 time(nullptr) - info.st_mtime >= kStaleTempSeconds && flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return stale;
}
}  // namespace

bool SettingsFile::Save(const char* fileName) {
    std::string target = fileName ? fileName : fileName_;
    saveError_.clear();
    if (target.empty()) {
        saveError_ = "no file name";
        return false;
    }

    // Written beside the old file and renamed over it, so that a full disk or
    // a crash mid-write leaves the old settings whole.
    std::string temp;
    int fd = MakeLockedTemp(target, temp);
    if (fd < 0) {
        saveError_ = std::strerror(errno);
        return false;
    }
    fchmod(fd, PermissionsFor(target.c_str()));  // mkstemp's 0600 would hide the file from others
    saveError_ = WriteFlushClose(fd, Serialise(sections_));
    if (saveError_.empty() && std::rename(temp.c_str(), target.c_str()) != 0) saveError_ = std::strerror(errno);
    if (saveError_.empty()) return true;
    unlink(temp.c_str());
    return false;
}

void SettingsFile::Clear() {
    sections_.clear();
    sectionIndex_.clear();
    entryIndex_.clear();
}

int SettingsFile::RemoveStaleTemporaries() const {
    if (fileName_.empty()) return 0;
    size_t slash = fileName_.rfind('/');
    std::string folder = slash == std::string::npos ? "." : fileName_.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? fileName_ : fileName_.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!IsTempName(name, base)) continue;
        std::string path = slash == std::string::npos ? name : folder + name;
        if (IsStaleTemp(path) && unlink(path.c_str()) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

namespace {
// Whether the file is marked immutable or append-only, which no rename may replace.
bool IsLockedFile(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a pipe, and O_NOFOLLOW refuses a link, since a
    // rename replaces the link and not what it points to. A file that cannot be opened counts as
    // not locked.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    int flags = 0;
    bool locked = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
    close(fd);
    return locked;
}

// What an errno means for the settings file, in the player's words, then the system's.
std::string ProblemOfErrno(int error) {
    const char* words = "";
    switch (error) {
        case EACCES: case EPERM: words = "the folder may not be written to"; break;
        case EROFS: words = "the folder is on a read-only disk"; break;
        case ENOSPC: case EDQUOT: words = "the disk is full"; break;
        case ENOENT: case ENOTDIR: words = "its folder is missing"; break;
        default: return std::strerror(error);
    }
    return std::string(words) + ": " + std::strerror(error);
}
}  // namespace

std::string SettingsFile::SaveProblem() const {
    if (fileName_.empty()) return "no file name";
    struct stat info;
    if (lstat(fileName_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return "it is a folder";
        if (S_ISREG(info.st_mode) && IsLockedFile(fileName_)) return "it is locked against changes";
    }
    // A real write, flushed to the disk: creating an empty file still works on
    // a full disk, writing the settings does not.
    std::string probe;
    int fd = MakeLockedTemp(fileName_, probe);
    if (fd < 0) return ProblemOfErrno(errno);
    std::string text = Serialise(sections_);
    if (text.size() < kProbeBytes) text.resize(kProbeBytes, '\n');
    bool written = WriteAll(fd, text);
    int error = errno;
    if (written && fsync(fd) != 0) {
        written = false;
        error = errno;
    }
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    unlink(probe.c_str());
    return written ? "" : ProblemOfErrno(error);
}

// out is left untouched when the section or the key is missing.
bool SettingsFile::TryGetString(const std::string& section, const std::string& key, std::string& out) const {
    size_t found = FindSection(section);
    if (found == kNone) return false;
    auto entry = entryIndex_[found].find(Folded(key));
    if (entry == entryIndex_[found].end()) return false;
    out = sections_[found].entries[entry->second].value;
    return true;
}

// out is set either way; the result tells whether the value came from the store. The default is
// not stored.
bool SettingsFile::GetString(const std::string& section, const std::string& key, std::string& out,
                             const std::string& defaultValue) const {
    if (TryGetString(section, key, out)) return true;
    out = defaultValue;
    return false;
}

bool SettingsFile::TryGetInt(const std::string& section, const std::string& key, int& out) const {
    std::string value;
    // An empty value counts as missing, but one without digits does not: for "Volume=" GetInt
    // gives the default, for "Volume=loud" it gives 0.
    if (!TryGetString(section, key, value) || value.empty()) return false;
    out = LeadingInt(value);
    return true;
}

void SettingsFile::GetInt(const std::string& section, const std::string& key, int& out, int defaultValue) const {
    if (!TryGetInt(section, key, out)) out = defaultValue;
}

// Creates the section and the key as needed.
bool SettingsFile::SetString(const std::string& section, const std::string& key, const std::string& value) {
    StoreEntry(FindOrAddSection(section), key, value);
    return true;
}

bool SettingsFile::SetInt(const std::string& section, const std::string& key, int value) {
    return SetString(section, key, std::to_string(value));
}
