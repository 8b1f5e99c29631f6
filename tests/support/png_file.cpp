// png_file.cpp -- test pictures written by libpng's simplified API.
#include "tests/support/png_file.h"

#include <png.h>

// Hands a pixel buffer to libpng once its size matches the picture exactly: 2 x 2 RGBA needs 16
// bytes, and any other size returns false before a file is opened.
bool WritePng(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    if ((channels != 3 && channels != 4) || width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * height * channels) {
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // A row stride of 0 means rows packed without padding.
    bool written = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}
