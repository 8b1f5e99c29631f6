// png_file.h -- writes small PNG pictures for tests (SDL_image 1.2 cannot save any).
#ifndef SNUFFLEWICK_TESTS_SUPPORT_PNG_FILE_H
#define SNUFFLEWICK_TESTS_SUPPORT_PNG_FILE_H

#include <cstdint>
#include <string>
#include <vector>

// pixels: width * height * channels bytes, rows top to bottom; channels 4 is
// RGBA (8 bits each), 3 is RGB.
bool WritePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels);

#endif
