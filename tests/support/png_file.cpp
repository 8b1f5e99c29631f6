// png_file.cpp -- a minimal PNG encoder: one IDAT of stored deflate blocks.
#include "tests/support/png_file.h"

#include <algorithm>
#include <fstream>

namespace {
// Works bit by bit without a table: each byte goes into the low end, and eight right shifts carry
// it through the remainder.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string BigEndian32(uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

// The length counts data alone while the CRC covers type and data, so an empty IEND still has a
// CRC over its four letters.
std::string Chunk(const std::string& type, const std::string& data) {
    std::string body = type + data;
    return BigEndian32(static_cast<uint32_t>(data.size())) + body + BigEndian32(Crc32(body));
}

// zlib stream of stored (uncompressed) deflate blocks.
std::string StoredZlib(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t pos = 0;
    // The body runs at least once, so empty input still yields the final block a deflate stream
    // must have.
    do {
        // A stored block's length field has 16 bits: 70000 bytes become a block of 65535 with flag
        // 0, then one of 4465 with flag 1.
        size_t len = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + len == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(len & 0xFF);
        out += static_cast<char>(len >> 8);
        out += static_cast<char>(~len & 0xFF);
        out += static_cast<char>((~len >> 8) & 0xFF);
        out.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed bytes; for the single byte 97 both sums become 98, giving
    // 0x00620062.
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return out + BigEndian32((b << 16) | a);
}
}  // namespace

bool WritePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    // The row loop reads through a raw pointer, so the buffer size must match the dimensions
    // before it starts.
    if ((channels != 3 && channels != 4) || pixels.size() != static_cast<size_t>(width) * height * channels) {
        return false;
    }
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // filter: none
        raw.append(reinterpret_cast<const char*>(pixels.data()) + static_cast<size_t>(y) * width * channels,
                   static_cast<size_t>(width) * channels);
    }
    std::string header = BigEndian32(static_cast<uint32_t>(width)) + BigEndian32(static_cast<uint32_t>(height));
    header += static_cast<char>(8);                       // bits per channel
    header += static_cast<char>(channels == 4 ? 6 : 2);   // RGBA or RGB
    header += std::string(3, '\0');                       // deflate, adaptive filters, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    png += Chunk("IHDR", header) + Chunk("IDAT", StoredZlib(raw)) + Chunk("IEND", "");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << png;
    return static_cast<bool>(out);
}
