// text_file.h -- one open file read line by line, for the settings store.
#ifndef SNUFFLEWICK_CORE_TEXT_FILE_H
#define SNUFFLEWICK_CORE_TEXT_FILE_H

#include <cstdio>
#include <string>
#include <vector>

class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile() { Close(); }

    // mode as for fopen; always binary, so no newline translation happens.
    bool Open(const char* name, const char* mode);
    void Close();

    // Reads one line of any length in chunks of up to 254 characters (a chunk
    // ends after an LF, a CR LF, a CR alone, or when full) until a chunk ends
    // with CR or LF or the file ends. With stripLineEnd the line end is cut off.
    // False only when nothing was read and the file has ended (a read error
    // counts as the end), so an empty line inside the file gives true.
    bool ReadLine(std::string& out, bool stripLineEnd);

private:
    // Refills the buffer from the file; false at the end (or a read error).
    bool Refill();
    // After a CR that ended a chunk: an LF right behind it belongs to the same line end.
    void TakeLineFeedAfterCarriageReturn(std::string& out);

    std::FILE* file_ = nullptr;
    // Read in large blocks and cut into chunks here: a settings file of many
    // megabytes is read in a blink, with the chunk rules kept exactly.
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t len_ = 0;
};

#endif
