// level_file.cpp -- reading and writing level files, strictly, with the place of every error.
#include "playfield/level_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/text_table.h"
#include "playfield/level_map.h"
#include "playfield/tile.h"

namespace {
// One table serves both directions: CommentIdOfName looks up by name when reading, CommentName by
// id when writing, so a new entry is at once readable and writable.
struct CommentNameEntry {
    const char* name;
    TextId id;
};
// The texts a trigger digit may open, by the names files give them.
constexpr CommentNameEntry kCommentNames[] = {
    {"Arrows", TextCommentArrows},           {"Retract", TextCommentRetract},
    {"Restart", TextCommentRestart},         {"ExtraLife", TextCommentExtraLife},
    {"Bites", TextCommentBites},             {"PowerUpAnts", TextCommentPowerUpAnts},
    {"Larvae", TextCommentLarvae},           {"Queen", TextCommentQueen},
    {"SteelTongue", TextCommentSteelTongue}, {"AntFreeze", TextCommentAntFreeze},
    {"BullAnts", TextCommentBullAnts},       {"StaticCharge", TextCommentStaticCharge},
    {"TongueDrill", TextCommentTongueDrill}, {"HiddenRocks", TextCommentHiddenRocks},
    {"BonusPause", TextCommentBonusPause},   {"FastTongue", TextCommentFastTongue},
};

// The match is exact, capitals included; -1 means no such name.
int CommentIdOfName(std::string_view name) {
    for (const CommentNameEntry& e : kCommentNames)
        if (name == e.name) return e.id;
    return -1;
}

// A piece of the file in a message, cut short: a message is one line a player can read.
std::string Quoted(std::string_view s) {
    // A piece of 41 characters shows its first 40 and then three dots; one of exactly 40 is shown
    // whole.
    constexpr size_t kLongest = 40;
    if (s.size() > kLongest) return "'" + std::string(s.substr(0, kLongest)) + "...'";
    return "'" + std::string(s) + "'";
}

// A line of the file without its line end; column 1 is text[0].
struct Line {
    // A view into the caller's text, not a copy: it is valid only while that text lives unchanged.
    std::string_view text;
    int number = 0;
};

// Splits at LF, CRLF or a lone CR. The text is already known to be free of
// other control bytes.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t start = 0;
    int number = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back({text.substr(start, i - start), number++});
        // Steps over the LF of a CRLF pair, which would otherwise count as a second, empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A last line without a line end still counts, while a text that ends in a line end gets no
    // extra empty line.
    if (start < text.size()) lines.push_back({text.substr(start), number});
    return lines;
}

// Reads one text, front to back: the header, the map, then the fields. The steps share next_, the
// first line not yet consumed, and each leaves it where the following step starts. The first error
// ends the reading, and its message waits in error_ until Fail hands it out.
class Reader {
public:
    Reader(std::string_view text, const std::string& fileName, LevelFile* level)
        : text_(text), fileName_(fileName), level_(level) {}

    bool Read(std::string* error, int* firstMapLine) {
        // Must come before the split: SplitLines and the messages that quote the file rely on
        // there being nothing but printable characters and line ends.
        if (!CheckBytes()) return Fail(error);
        lines_ = SplitLines(text_);
        *level_ = LevelFile();
        if (!ReadHeader() || !ReadMap() || !ReadFields()) return Fail(error);
        // Set on success only; a failed read leaves the caller's number as it was.
        if (firstMapLine) *firstMapLine = mapLine_;
        return true;
    }

private:
    bool Fail(std::string* error) {
        if (error) *error = error_;
        return false;
    }
    // Returns false so that a check can record its message and give up in one return statement.
    // Lines and columns both count from 1.
    bool Error(int line, int column, const std::string& what) {
        error_ = fileName_ + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
        return false;
    }
    // Where a missing line is reported: the last line of the file.
    int LastLine() const { return lines_.empty() ? 1 : lines_.back().number; }

    // Printable ASCII and line ends only: a binary or foreign file stops at its first odd byte.
    bool CheckBytes() {
        // Tested before the scan, so an oversized text costs no walk through its bytes.
        if (text_.size() > kMaxLevelFileBytes)
            return Error(1, 1, "larger than " + std::to_string(kMaxLevelFileBytes) + " bytes: not a level file");
        // The lines are not split yet, so the position is counted here, by the same line-end rule
        // as in SplitLines; the two must stay alike for messages to name the same lines.
        int line = 1, column = 1;
        for (size_t i = 0; i < text_.size(); ++i) {
            // Plain char may be signed, and a byte such as 0xE9 would then be negative and print
            // wrongly in the message.
            unsigned char c = static_cast<unsigned char>(text_[i]);
            if (c == '\n' || c == '\r') {
                if (c == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
                ++line;
                column = 1;
                continue;
            }
            // NUL and tab also fall under the general range test below; they come first to get a
            // clearer message.
            if (c == 0) return Error(line, column, "a NUL byte: not a text file");
            if (c == '\t') return Error(line, column, "a tab: use spaces");
            if (c < 0x20 || c > 0x7e) {
                char what[64];
                std::snprintf(what, sizeof what, "byte 0x%02X is not printable ASCII", c);
                return Error(line, column, what);
            }
            ++column;
        }
        return true;
    }

    // A remark needs its '#' in column 1. A line holding only spaces is not blank here and is read
    // as content.
    static bool IsSkipped(const Line& l) { return l.text.empty() || l.text[0] == '#'; }
    void SkipRemarks() {
        while (next_ < lines_.size() && IsSkipped(lines_[next_])) ++next_;
    }

    bool ReadHeader() {
        SkipRemarks();
        // Reached by an empty file as well, for which LastLine answers 1.
        if (next_ == lines_.size())
            return Error(LastLine(), 1, std::string("no level: the file must start with ") + Quoted(kLevelFileHeader));
        const Line& l = lines_[next_++];
        // The whole line must match, so even a trailing space is refused.
        if (l.text != kLevelFileHeader)
            return Error(l.number, 1, "expected " + Quoted(kLevelFileHeader) + ", found " + Quoted(l.text));
        return true;
    }

    // 28 lines in a row, each '|', 50 legend characters, '|'.
    bool ReadMap() {
        SkipRemarks();
        // Remarks are skipped before the first row but not between rows: a blank or '#' line
        // inside the map is reported as a bad row.
        for (int row = 0; row < kMapHeight; ++row) {
            if (next_ == lines_.size())
                return Error(LastLine(), 1, "the map ends after " + std::to_string(row) + " of " +
                                                std::to_string(kMapHeight) + " rows");
            const Line& l = lines_[next_++];
            if (row == 0) mapLine_ = l.number;
            if (l.text.empty() || l.text[0] != '|') {
                // Without a space find gives npos, and substr then takes the whole line. SeenLine
                // serves here only to tell whether the word is a field name, for a more helpful
                // message.
                std::string_view word = l.text.substr(0, l.text.find(' '));
                if (row == 0 && SeenLine(word))
                    return Error(l.number, 1, "the " + std::string(word) + " line belongs after the map");
                return Error(l.number, 1, "map row " + std::to_string(row + 1) + " of " +
                                              std::to_string(kMapHeight) + " expected: a row is '|', " +
                                              std::to_string(kMapWidth) + " cells and '|'");
            }
            if (!ReadRow(l, row + 1)) return false;
        }
        // Looks at the very next line only. A surplus row after a blank line gets to ReadFields,
        // which reports it as an unknown field.
        if (next_ < lines_.size() && !lines_[next_].text.empty() && lines_[next_].text[0] == '|')
            return Error(lines_[next_].number, 1,
                         "a map row too many: a map has " + std::to_string(kMapHeight) + " rows");
        return true;
    }

    bool ReadRow(const Line& l, int rowNumber) {
        // Starts behind the opening bar and stops on the closing one. In a correct row of 50 cells
        // the closing bar is at index 51, so i - 1 gives 50.
        size_t i = 1;
        for (; i < l.text.size() && l.text[i] != '|'; ++i) {
            char ch = l.text[i];
            if (LegendIndex(ch) < 0)
                return Error(l.number, static_cast<int>(i) + 1, "unknown map character " + Quoted(std::string(1, ch)));
        }
        int cells = static_cast<int>(i) - 1;
        // Comes before the cell count: without a closing bar i is merely the end of the line, and
        // a complaint about the number of cells would mislead.
        if (i == l.text.size())
            return Error(l.number, static_cast<int>(i) + 1,
                         "map row " + std::to_string(rowNumber) + " has no closing '|'");
        if (cells != kMapWidth)
            return Error(l.number, static_cast<int>(i) + 1,
                         "map row " + std::to_string(rowNumber) + " has " + std::to_string(cells) + " cells, not " +
                             std::to_string(kMapWidth));
        // Index i is the bar, at column i + 1, so the surplus text starts at column i + 2.
        if (i + 1 != l.text.size())
            return Error(l.number, static_cast<int>(i) + 2,
                         "text after the closing '|' of map row " + std::to_string(rowNumber));
        // Rows are appended top to bottom, which makes the map one string where cell (col, row) is
        // at row * kMapWidth + col. This relies on Read having started from a fresh level.
        level_->map.append(l.text.substr(1, kMapWidth));
        return true;
    }

    // Fields may come in any order, with remarks between them.
    bool ReadFields() {
        for (; next_ < lines_.size(); ++next_) {
            const Line& l = lines_[next_];
            if (IsSkipped(l)) continue;
            size_t space = l.text.find(' ');
            std::string_view key = l.text.substr(0, space);
            std::string_view value = space == std::string_view::npos ? std::string_view() : l.text.substr(space + 1);
            // Key, one space, then the value, counted from 1: in "bonus 30" the key has 5
            // characters and the value starts at column 7.
            int valueColumn = static_cast<int>(key.size()) + 2;
            int* seen = SeenLine(key);
            if (!seen) return Error(l.number, 1, "unknown field " + Quoted(key));
            // Holds the line where the field was first given. Lines count from 1, so 0 can mean
            // not seen yet.
            if (*seen)
                return Error(l.number, 1,
                             std::string(key) + " given twice (first on line " + std::to_string(*seen) + ")");
            *seen = l.number;
            // Catches a key with no space after it. A key followed by a space and nothing else
            // passes, and the reader of that field refuses the empty value.
            if (space == std::string_view::npos)
                return Error(l.number, valueColumn - 1, std::string(key) + " without a value");
            if (!ReadField(key, value, l.number, valueColumn)) return false;
        }
        // The one field that must be present; the others keep the values of a fresh LevelFile.
        if (!bonusLine_) return Error(LastLine(), 1, "no bonus line: every level gives its bonus seconds");
        return true;
    }

    // Gives the place itself, so that the caller can both test and set it; null means no such
    // field.
    int* SeenLine(std::string_view key) {
        if (key == "bonus") return &bonusLine_;
        if (key == "comments") return &commentsLine_;
        if (key == "name") return &nameLine_;
        if (key == "author") return &authorLine_;
        if (key == "scene") return &sceneLine_;
        return nullptr;
    }

    bool ReadField(std::string_view key, std::string_view value, int line, int column) {
        if (key == "bonus") return ReadNumber(key, value, 0, kMaxLevelBonusSeconds, line, column, &level_->bonusSeconds);
        if (key == "scene") {
            int32_t scene = 0;
            if (!ReadNumber(key, value, 1, kLevelSceneCount, line, column, &scene)) return false;
            level_->scene = scene;
            return true;
        }
        if (key == "comments") return ReadComments(value, line, column);
        // Whatever key is left is taken for the author, so a field added to SeenLine needs its own
        // branch above, or its value would overwrite the author.
        return ReadName(key, value, line, column, key == "name" ? &level_->name : &level_->author);
    }

    bool ReadNumber(std::string_view key, std::string_view value, int low, int high, int line, int column,
                    int32_t* out) {
        std::string range = std::string(key) + " must be a whole number from " + std::to_string(low) + " to " +
                            std::to_string(high) + ", not " + Quoted(value);
        // At most four characters keeps n at 9999 or below, so the sum cannot overflow. Leading
        // zeros are accepted: "0030" reads as 30.
        if (value.empty() || value.size() > 4) return Error(line, column, range);
        int32_t n = 0;
        for (size_t i = 0; i < value.size(); ++i) {
            // Points at the offending character itself: in "3x" that is one column past the start
            // of the value. A minus sign is refused here too.
            if (value[i] < '0' || value[i] > '9') return Error(line, column + static_cast<int>(i), range);
            n = n * 10 + (value[i] - '0');
        }
        if (n < low || n > high) return Error(line, column, range);
        *out = n;
        return true;
    }

    // Names separated by single spaces, at most kMaxComments.
    bool ReadComments(std::string_view value, int line, int column) {
        // For "Arrows Queen" the first name runs from 0 to the space at 6, and the next starts at
        // 7. A doubled or trailing space leaves an empty name, which is refused.
        size_t start = 0;
        while (true) {
            size_t end = value.find(' ', start);
            std::string_view name = value.substr(start, end == std::string_view::npos ? end : end - start);
            int at = column + static_cast<int>(start);
            if (name.empty()) return Error(line, at, "an empty comment name: separate names by one space");
            int id = CommentIdOfName(name);
            if (id < 0) return Error(line, at, "unknown comment " + Quoted(name));
            // Tested before adding, so the first name over the limit is the one reported. The same
            // name given twice is accepted and takes two places.
            if (level_->commentIds.size() == static_cast<size_t>(kMaxComments))
                return Error(line, at, "more than " + std::to_string(kMaxComments) + " comments");
            level_->commentIds.push_back(id);
            if (end == std::string_view::npos) return true;
            start = end + 1;
        }
    }

    bool ReadName(std::string_view key, std::string_view value, int line, int column, std::string* out) {
        // Must stay ahead of the next test, since front and back are undefined on an empty view.
        if (value.empty()) return Error(line, column, std::string(key) + " without a value");
        if (value.front() == ' ' || value.back() == ' ')
            return Error(line, column, std::string(key) + " begins or ends with a space");
        // The column is that of the first character past the limit. Spaces inside a name are kept
        // and count.
        if (value.size() > static_cast<size_t>(kMaxLevelNameLength))
            return Error(line, column + kMaxLevelNameLength,
                         std::string(key) + " longer than " + std::to_string(kMaxLevelNameLength) + " characters");
        *out = std::string(value);
        return true;
    }

    std::string_view text_;
    // A reference, like the view above it: neither is copied, so both must outlive the reader.
    // ReadLevelText uses it as a temporary within one statement.
    const std::string& fileName_;
    LevelFile* level_;
    std::vector<Line> lines_;
    size_t next_ = 0;
    std::string error_;
    int mapLine_ = 0;
    int bonusLine_ = 0, commentsLine_ = 0, nameLine_ = 0, authorLine_ = 0, sceneLine_ = 0;
};
}  // namespace

LevelRecord LevelFile::Record() const {
    // The record points into this level's own map, so it is good only while the level lives and
    // its map is unchanged.
    LevelRecord record{bonusSeconds, map.c_str(), {}};
    // Slots without a comment get -1, which is where LevelFileFromRecord stops reading. Comments
    // beyond kMaxComments are dropped.
    for (int i = 0; i < kMaxComments; ++i)
        record.commentIds[i] = i < static_cast<int>(commentIds.size()) ? commentIds[i] : -1;
    return record;
}

bool LevelFile::operator==(const LevelFile& o) const {
    // LevelDraft decides by this comparison whether an edit is an undo step and whether there is
    // anything unsaved. A field added to LevelFile but left out here would change unnoticed by
    // both.
    return map == o.map && bonusSeconds == o.bonusSeconds && commentIds == o.commentIds && name == o.name &&
           author == o.author && scene == o.scene;
}

LevelFile LevelFileFromRecord(const LevelRecord& record) {
    LevelFile level;
    // Copies exactly kMapCells characters without looking for a terminator, so the record's map
    // must hold at least that many.
    level.map.assign(record.map, kMapCells);
    level.bonusSeconds = record.bonusSeconds;
    for (int32_t id : record.commentIds) {
        if (id < 0) break;
        level.commentIds.push_back(id);
    }
    // A record carries no name, author or scene; these keep their defaults.
    return level;
}

const char* CommentName(int32_t textId) {
    for (const CommentNameEntry& e : kCommentNames)
        if (e.id == textId) return e.name;
    return nullptr;
}

bool ReadLevelText(std::string_view text, const std::string& fileName, LevelFile* level, std::string* error,
                   int* firstMapLine) {
    // Read into a local level first, so that a text with an error leaves the caller's level
    // untouched.
    LevelFile read;
    if (!Reader(text, fileName, &read).Read(error, firstMapLine)) return false;
    *level = std::move(read);
    return true;
}

bool LoadLevelFile(const std::string& path, LevelFile* level, std::string* error, int* firstMapLine) {
    // Binary mode keeps line ends as they are in the file, and the reader handles all three kinds
    // itself.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = path + ":1:1: cannot open: " + std::strerror(errno);
        return false;
    }
    // One byte more than the cap, so that an oversized file is seen as one.
    std::string text(kMaxLevelFileBytes + 1, '\0');
    size_t got = std::fread(&text[0], 1, text.size(), f);
    // A short read is normal for a file below the cap, so only the stream's error flag tells a
    // failure. It has to be asked before the stream is closed.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        if (error) *error = path + ":1:1: cannot read: " + std::strerror(errno);
        return false;
    }
    // Cuts off the unread rest of the buffer, whose NUL bytes CheckBytes would refuse.
    text.resize(got);
    return ReadLevelText(text, path, level, error, firstMapLine);
}

// Writes the fields in a fixed order, whatever order they were read in; remarks of the original
// file are not kept. The map must be full size, as substr throws for a row that starts past its
// end.
std::string WriteLevelText(const LevelFile& level) {
    std::string out = std::string(kLevelFileHeader) + "\n";
    for (int row = 0; row < kMapHeight; ++row)
        out += "|" + level.map.substr(static_cast<size_t>(row) * kMapWidth, kMapWidth) + "|\n";
    out += "bonus " + std::to_string(level.bonusSeconds) + "\n";
    // Left out when there are none, because the reader refuses a comments line without a name. The
    // empty name and author are left out below for the same reason.
    if (!level.commentIds.empty()) {
        out += "comments";
        for (int32_t id : level.commentIds) {
            const char* name = CommentName(id);
            out += std::string(" ") + (name ? name : "?");
        }
        out += "\n";
    }
    if (!level.name.empty()) out += "name " + level.name + "\n";
    // 0 means no scene was given; the reader accepts numbers from 1 up.
    if (level.scene != 0) out += "scene " + std::to_string(level.scene) + "\n";
    if (!level.author.empty()) out += "author " + level.author + "\n";
    return out;
}

bool SaveLevelFile(const std::string& path, const LevelFile& level, std::string* error) {
    std::string text = WriteLevelText(level);
    // The text goes to a file beside the target, which is then renamed over it, so a write that
    // fails halfway leaves the old level as it was.
    std::string temporary = path + ".new";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Closing flushes what is still buffered, so a full disk may show only here. It has to come
    // before the rename, which must move a complete file.
    if (f && std::fclose(f) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        // The message is made before the clean-up, since remove can change errno.
        if (error) *error = path + ": cannot save: " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
