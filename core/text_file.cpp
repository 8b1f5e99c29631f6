// text_file.cpp -- chunked line reading that copes with lines of any length.
#include "core/text_file.h"

#include <algorithm>
#include <cstring>

namespace {
// Reads a file in large blocks and hands it out line by line, each line put together from small
// chunks. ReadLine takes bytes from the buffer and calls Refill when it runs dry; pos_ and len_
// mark the unread part and carry over from one line to the next. Open must succeed before ReadLine
// gives anything.
constexpr size_t kChunkChars = 254;
constexpr size_t kBufferBytes = 64 * 1024;
}  // namespace

bool TextFile::Open(const char* name, const char* mode) {
    Close();
    std::string binaryMode = mode;
    if (binaryMode.find('b') == std::string::npos) binaryMode += 'b';
    file_ = std::fopen(name, binaryMode.c_str());
    return file_ != nullptr;
}

void TextFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    // Bytes left from the old file must not be served as the start of the next one.
    pos_ = len_ = 0;
}

// Overwrites the buffer, so it may be called only when pos_ has reached len_.
bool TextFile::Refill() {
    if (buffer_.empty()) buffer_.resize(kBufferBytes);
    pos_ = 0;
    len_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    return len_ > 0;
}

namespace {
// The first CR or LF among the size bytes at start, or null.
const char* FindLineEnd(const char* start, size_t size) {
    const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', size));
    size_t before = lineFeed ? static_cast<size_t>(lineFeed - start) : size;
    const char* carriageReturn = static_cast<const char*>(std::memchr(start, '\r', before));
    return carriageReturn ? carriageReturn : lineFeed;
}
}  // namespace

void TextFile::TakeLineFeedAfterCarriageReturn(std::string& out) {
    if (pos_ == len_ && !Refill()) return;
    if (buffer_[pos_] != '\n') return;
    out += '\n';
    ++pos_;
}

bool TextFile::ReadLine(std::string& out, bool stripLineEnd) {
    out.clear();
    if (!file_) return false;
    bool ended = false;
    for (;;) {
        // One chunk, as fgets would read it (up to an LF or 254 characters),
        // but keeping any NUL bytes, and ending at a CR too: a file written
        // with CR alone between its lines (old Mac editors) reads line by line.
        size_t count = 0;
        bool sawLineEnd = false;
        while (count < kChunkChars && !sawLineEnd) {
            if (pos_ == len_ && !Refill()) {
                ended = true;
                break;
            }
            const char* start = buffer_.data() + pos_;
            size_t room = std::min(kChunkChars - count, len_ - pos_);
            const char* lineEnd = FindLineEnd(start, room);
            size_t take = lineEnd ? static_cast<size_t>(lineEnd - start) + 1 : room;
            out.append(start, take);
            pos_ += take;
            count += take;
            sawLineEnd = lineEnd != nullptr;
            if (lineEnd && *lineEnd == '\r') TakeLineFeedAfterCarriageReturn(out);  // CR LF is one line end
        }
        if (ended) break;
        char last = out.empty() ? '\0' : out.back();
        if (count > 0 && (last == '\r' || last == '\n')) break;
    }
    bool readNothing = out.empty();
    if (stripLineEnd) {
        // The first CR or LF and all after it go (a plain loop: this runs for every line).
        size_t end = 0;
        while (end < out.size() && out[end] != '\r' && out[end] != '\n') ++end;
        out.erase(end);
    }
    return !(ended && readNothing);
}
