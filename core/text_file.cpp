// text_file.cpp -- chunked line reading that copes with lines of any length.
#include "core/text_file.h"

namespace {
constexpr int kChunkChars = 254;
}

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
}

bool TextFile::ReadLine(std::string& out, bool stripLineEnd) {
    out.clear();
    if (!file_) return false;
    bool ended = false;
    for (;;) {
        // One chunk, read the way fgets would, but keeping any NUL bytes.
        int count = 0;
        int ch = 0;
        while (count < kChunkChars && (ch = std::getc(file_)) != EOF) {
            out += static_cast<char>(ch);
            ++count;
            if (ch == '\n') break;
        }
        if (ch == EOF) {
            ended = true;
            break;
        }
        char last = out.empty() ? '\0' : out.back();
        if (count > 0 && (last == '\r' || last == '\n')) break;
    }
    bool readNothing = out.empty();
    if (stripLineEnd) {
        size_t end = out.find_first_of("\r\n");
        if (end != std::string::npos) out.erase(end);
    }
    return !(ended && readNothing);
}
