// image_cache.h -- pictures shared by many screens, loaded once by file name.
#ifndef SNUFFLEWICK_GFX_IMAGE_CACHE_H
#define SNUFFLEWICK_GFX_IMAGE_CACHE_H

class Image;

// The cached picture for this exact (case-sensitive) name, loaded on the first
// request. A picture that cannot be loaded ends the program with
// "Couldn't load '%s'\n". Cached pictures live until the program ends.
Image* GetImage(const char* fileName);

#endif
