// image_cache.cpp -- the 128-bucket picture cache; pictures stay until the program ends.
#include "gfx/image_cache.h"

#include <string>

#include "app/main_loop.h"
#include "gfx/image.h"

namespace {
constexpr uint32_t kBucketCount = 128;

struct CacheNode {
    std::string fileName;
    Image* image;
    CacheNode* next;
};

// The chains live until exit; at exit only the nodes go, never the pictures,
// whose surfaces SDL no longer needs by then.
struct ImageCache {
    CacheNode* buckets[kBucketCount] = {};
    ~ImageCache() {
        for (CacheNode*& head : buckets) {
            while (head) {
                CacheNode* node = head;
                head = node->next;
                delete node;
            }
        }
    }
};

ImageCache& Cache() {
    static ImageCache cache;
    return cache;
}
}  // namespace

uint32_t HashName(const char* name) {
    uint32_t h = 0;
    for (const char* p = name; *p; ++p) {
        uint32_t ch = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        h = ch + ((h >> 23) ^ (h << 7));
    }
    return h;
}

Image* GetImage(const char* fileName) {
    CacheNode** link = &Cache().buckets[HashName(fileName) % kBucketCount];
    for (; *link; link = &(*link)->next) {
        if ((*link)->fileName == fileName) return (*link)->image;
    }
    Image* image = new Image;
    if (!image->Load(fileName)) FatalError("Couldn't load '%s'\n", fileName);
    *link = new CacheNode{fileName, image, nullptr};
    return image;
}
