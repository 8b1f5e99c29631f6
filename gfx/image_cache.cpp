// image_cache.cpp -- the 128-bucket picture cache; pictures stay until the program ends.
#include "gfx/image_cache.h"

#include <string>

#include "core/fatal_error.h"
#include "gfx/image.h"
#include "gfx/name_cache.h"

namespace {
// The pictures live until the process ends, and so does the cache that holds
// them: it is never destroyed, so every picture stays reachable to the very end
// (a leak checker counts them as kept, not lost) and no picture is touched after
// SDL has shut down.
NameCache<Image, 128>& Cache() {
    static NameCache<Image, 128>* cache = new NameCache<Image, 128>;
    return *cache;
}
}  // namespace

Image* GetImage(const char* fileName) {
    if (Image* cached = Cache().Find(fileName)) return cached;
    Image* image = new Image;
    if (!image->Load(fileName)) FatalError("Couldn't load '%s'\n", fileName);
    Cache().Insert(fileName, image);
    return image;
}
