#pragma once
// Anti-aliased shape textures (rounded rectangles, ellipses, rings) at the pixel size they are
// drawn at, the shape's coverage in alpha. Upright shapes get their colour baked in: the software
// renderer blends an unmodulated texture about three times faster than a tinted one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Geometry.h"
#include "platform/LruCache.h"
#include "platform/Picture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace pb {

// Coverage (0–255) of the shape over a w × h pixel grid, row 0 at the top: a signed distance
// to the edge, evaluated at each pixel centre, gives a one-pixel soft edge. `radius` rounds the
// corners of a RoundedRect; `thickness` is a Ring's line width; both in pixels.
std::vector<std::uint8_t> shapeCoverage(PictureDef::Kind kind, int w, int h, float radius, float thickness);

// A drawn size snapped to the texture size kept for it: exact while small, coarser steps above,
// so that a slowly scaling shape does not make a new texture every frame.
int quantiseShapeSize(float px);

class ShapeCache {
public:
    ShapeCache(SDL_Renderer* renderer, std::size_t maxBytes);
    ~ShapeCache();
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;

    // The texture for the shape drawn wPx × hPx pixels big in `color`: exactly that size and
    // sampled nearest when `exact` (drawn one texel per pixel), else the snapped size, sampled
    // linearly. nullptr when it is too small to see or could not be made.
    SDL_Texture* get(PictureDef::Kind kind, float wPx, float hPx, float radiusPx, float thicknessPx, bool exact,
                     Color color = {255, 255, 255, 255});
    void clear();

    std::uint64_t hits() const { return cache_.hits(); }
    std::uint64_t misses() const { return cache_.misses(); }
    std::size_t bytes() const { return cache_.bytes(); }
    std::size_t size() const { return cache_.size(); }

    static constexpr int kMaxSide = 4096;

private:
    struct Key {
        int kind, w, h, radius2, thickness2;  // radius and thickness in half pixels
        std::uint32_t argb;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    SDL_Renderer* renderer_;
    LruCache<Key, SDL_Texture*, KeyHash> cache_;
};

}  // namespace pb
