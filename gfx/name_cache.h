// name_cache.h -- the chained hash by name behind the picture cache and the font cache.
#ifndef SNUFFLEWICK_GFX_NAME_CACHE_H
#define SNUFFLEWICK_GFX_NAME_CACHE_H

#include <cstdint>
#include <string>

// The hash shared by the picture cache (mod 128) and the font cache (mod 32).
// Characters count as signed bytes.
inline uint32_t HashName(const char* name) {
    uint32_t h = 0;
    for (const char* p = name; *p; ++p) {
        uint32_t ch = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        h = ch + ((h >> 23) ^ (h << 7));
    }
    return h;
}

// Buckets of singly linked chains; a new name goes to the end of its chain and
// names compare exactly (case-sensitive). Nothing is ever removed: at exit only
// the nodes go, never the values, which the caches' owners keep.
template <typename T, uint32_t kBuckets>
class NameCache {
public:
    NameCache() = default;
    NameCache(const NameCache&) = delete;
    NameCache& operator=(const NameCache&) = delete;
    ~NameCache() {
        for (Node*& head : buckets_) {
            while (head) {
                Node* node = head;
                head = node->next;
                delete node;
            }
        }
    }

    // The value stored under name, or null.
    T* Find(const char* name) const {
        for (const Node* node = buckets_[Bucket(name)]; node; node = node->next)
            if (node->name == name) return node->value;
        return nullptr;
    }

    void Insert(const char* name, T* value) {
        Node** link = &buckets_[Bucket(name)];
        while (*link) link = &(*link)->next;
        *link = new Node{name, value, nullptr};
    }

private:
    struct Node {
        std::string name;
        T* value;
        Node* next;
    };
    static uint32_t Bucket(const char* name) { return HashName(name) % kBuckets; }

    Node* buckets_[kBuckets] = {};
};

#endif
