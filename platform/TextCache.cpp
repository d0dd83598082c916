/*
 * Renders strings with SDL_ttf and keeps the resulting textures with their pixel sizes. A request
 * is first reduced to a normalised key; only a miss fetches the font, renders a surface and
 * converts it to a texture. The cache owns the textures, so a returned image is just a borrowed
 * handle.
 */
#include "platform/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>

#include "platform/Fonts.h"

namespace pb {

std::size_t TextCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    h = h * 31u ^ std::hash<std::string>{}(k.font);
    h = h * 31u ^ static_cast<std::size_t>(k.pixelSize);
    h = h * 31u ^ static_cast<std::size_t>(k.wrapPx);
    return h * 31u ^ static_cast<std::size_t>(k.align);
}

TextCache::TextCache(SDL_Renderer* renderer, FontCache& fonts, std::size_t maxBytes)
    : renderer_(renderer),
      fonts_(fonts),
      cache_(maxBytes, [](TextImage& image) {
          if (image.texture) SDL_DestroyTexture(image.texture);
      }) {}

TextCache::~TextCache() = default;

void TextCache::clear() { cache_.clear(); }

TextImage TextCache::get(const std::string& font, int pixelSize, const std::string& text, int wrapPx, Align align) {
    if (text.empty() || pixelSize <= 0) return {};
    // The plain renderer draws a single line, so text with a line break needs the wrapped one even
    // without a wrap width.
    const bool multiline = wrapPx > 0 || text.find('\n') != std::string::npos;
    // Settings that cannot change the pixels are levelled: a width of -5 becomes 0, and
    // single-line text always uses Left, so such requests share one entry.
    Key key{font, pixelSize, text, wrapPx > 0 ? wrapPx : 0, multiline ? align : Align::Left};
    if (const TextImage* kept = cache_.find(key)) return *kept;
    TTF_Font* f = fonts_.get(font, pixelSize);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (multiline) {
        // Alignment is state on the font object, so it is set before each wrapped render; a wrap
        // width of 0 breaks only at newlines.
        TTF_SetFontWrappedAlign(f, align == Align::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == Align::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                            : TTF_WRAPPED_ALIGN_RIGHT);
        surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(key.wrapPx));
    } else {
        surface = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    }
    TextImage image;
    if (surface) {
        image.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        image.w = surface->w;
        image.h = surface->h;
        SDL_FreeSurface(surface);
        if (image.texture) {
            SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(image.texture, SDL_ScaleModeLinear);
        }
    }
    // A failed render is kept too, so a bad string costs one attempt, not one per frame.
    const std::size_t bytes = static_cast<std::size_t>(image.w) * static_cast<std::size_t>(image.h) * 4 + key.text.size() + 64;
    cache_.insert(std::move(key), image, bytes);
    return image;
}

}  // namespace pb
