#pragma once
// Rendered text as textures, drawn white and tinted when drawn, so a colour change or a fade
// costs nothing. Keyed by what changes the pixels: font, pixel size, text, wrap width, alignment.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/LruCache.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace pb {

class FontCache;

struct TextImage {
    SDL_Texture* texture = nullptr;  // nullptr: nothing to draw (empty text, render failure)
    int w = 0, h = 0;                // pixels
};

class TextCache {
public:
    enum class Align : std::uint8_t { Left, Center, Right };

    TextCache(SDL_Renderer* renderer, FontCache& fonts, std::size_t maxBytes);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // `text` in font `font` at `pixelSize`; wrapped at `wrapPx` pixels when above 0. Line breaks
    // in the text always break. `align` places the lines of a multi-line block.
    TextImage get(const std::string& font, int pixelSize, const std::string& text, int wrapPx, Align align);
    void clear();

    std::uint64_t hits() const { return cache_.hits(); }
    std::uint64_t misses() const { return cache_.misses(); }
    std::size_t bytes() const { return cache_.bytes(); }
    std::size_t size() const { return cache_.size(); }

private:
    struct Key {
        std::string font;
        int pixelSize;
        std::string text;
        int wrapPx;
        Align align;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    SDL_Renderer* renderer_;
    FontCache& fonts_;
    LruCache<Key, TextImage, KeyHash> cache_;
};

}  // namespace pb
