// image_cache.cpp -- the 128-bucket picture cache; pictures stay until the program ends.
#include "gfx/image_cache.h"

#include <string>

#include "core/fatal_error.h"
#include "gfx/image.h"
#include "gfx/name_cache.h"

namespace {
// The pictures live until exit; SDL no longer needs their surfaces by then.
NameCache<Image, 128>& Cache() {
    static NameCache<Image, 128> cache;
    return cache;
}
}  // namespace

Image* GetImage(const char* fileName) {
    if (Image* cached = Cache().Find(fileName)) return cached;
    Image* image = new Image;
    if (!image->Load(fileName)) FatalError("Couldn't load '%s'\n", fileName);
    Cache().Insert(fileName, image);
    return image;
}
