/*
 * Draws shapes into textures on the CPU and keeps them by kind, snapped size, radius, thickness
 * and colour. A lookup that misses computes a coverage grid from signed distances, multiplies it
 * by the colour's alpha, uploads the pixels and stores the texture with its byte size. The cache
 * owns the textures it hands out, so callers only borrow them.
 */
#include "platform/ShapeCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace pb {

namespace {

// Signed distance (negative inside) from p to an ellipse with semi-axes a, b centred at 0.
// Exact for circles; close to the edge for ellipses, which is where it matters.
float ellipseDistance(float x, float y, float a, float b) {
    // Scales the implicit ellipse equation by its gradient. With a = b = 10 and the point (12, 0),
    // k0 is 1.2 and k1 is 0.12, giving 1.2 * 0.2 / 0.12 = 2 pixels outside.
    const float k0 = std::hypot(x / a, y / b);
    const float k1 = std::hypot(x / (a * a), y / (b * b));
    // Only the centre gives zero here; this avoids 0 / 0.
    if (k1 == 0.0f) return -std::min(a, b);
    return k0 * (k0 - 1.0f) / k1;
}

float roundedRectDistance(float x, float y, float hw, float hh, float r) {
    // Measures from the inner rectangle left after removing the radius. For hw = hh = 10 and r =
    // 4, the point (9, 9) gives qx = qy = 3, so the distance is 4.24 - 4 = 0.24, just outside the
    // corner.
    const float qx = std::fabs(x) - (hw - r), qy = std::fabs(y) - (hh - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    const float inside = std::min(std::max(qx, qy), 0.0f);
    return outside + inside - r;
}

}  // namespace

std::vector<std::uint8_t> shapeCoverage(PictureDef::Kind kind, int w, int h, float radius, float thickness) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)));
    if (w <= 0 || h <= 0) return out;
    const float hw = w * 0.5f, hh = h * 0.5f;
    // A radius above half the shorter side would make the inner rectangle negative.
    const float r = std::clamp(radius, 0.0f, std::min(hw, hh));
    const float t = std::max(thickness, 0.0f);
    for (int row = 0; row < h; ++row) {
        const float y = row + 0.5f - hh;
        for (int col = 0; col < w; ++col) {
            const float x = col + 0.5f - hw;
            float d = 0.0f;
            switch (kind) {
                case PictureDef::Kind::RoundedRect: d = roundedRectDistance(x, y, hw, hh, r); break;
                case PictureDef::Kind::Circle: d = ellipseDistance(x, y, hw, hh); break;
                case PictureDef::Kind::Ring: {
                    const float e = ellipseDistance(x, y, hw, hh);
                    // The band lies inward from the outline. With t = 6, e = -2 stays -2 (on the
                    // line), while e = -8 becomes 2 (in the hole).
                    d = std::max(e, -e - t);
                    break;
                }
                case PictureDef::Kind::Glyph: d = -1.0f; break;  // drawn from the icon font, not here
            }
            // An edge through the pixel centre (d = 0) gives half coverage, stored as 128; half a
            // pixel further in is full.
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            out[static_cast<std::size_t>(row) * w + col] = static_cast<std::uint8_t>(std::lround(cover * 255.0f));
        }
    }
    return out;
}

int quantiseShapeSize(float px) {
    const int n = static_cast<int>(std::lround(px));
    // Sizes up to 128 stay exact and never fall below 1. Above that they round to the nearest
    // step: 130 becomes 132, and 515 becomes 512.
    if (n <= 128) return std::max(n, 1);
    const int step = n <= 512 ? 4 : 8;
    return std::min((n + step / 2) / step * step, ShapeCache::kMaxSide);
}

std::size_t ShapeCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = static_cast<std::size_t>(k.kind);
    for (int v : {k.w, k.h, k.radius2, k.thickness2}) h = h * 1000003u ^ static_cast<std::size_t>(v);
    return h * 1000003u ^ k.argb;
}

// Destroying a texture needs the renderer that made it to be still alive.
ShapeCache::ShapeCache(SDL_Renderer* renderer, std::size_t maxBytes)
    : renderer_(renderer), cache_(maxBytes, [](SDL_Texture*& t) { SDL_DestroyTexture(t); }) {}

ShapeCache::~ShapeCache() = default;

void ShapeCache::clear() { cache_.clear(); }

SDL_Texture* ShapeCache::get(PictureDef::Kind kind, float wPx, float hPx, float radiusPx, float thicknessPx, bool exact,
                             Color color) {
    // Written as a negation so that a NaN size is rejected too.
    if (!(wPx >= 0.5f && hPx >= 0.5f)) return nullptr;
    const auto side = [exact](float px) {
        return exact ? std::clamp(static_cast<int>(std::lround(px)), 1, kMaxSide) : quantiseShapeSize(px);
    };
    // Half-pixel rounding merges near-equal radii: 7.3 is stored as 15 and drawn as 7.5 before
    // scaling.
    const Key key{static_cast<int>(kind), side(wPx), side(hPx),
                  static_cast<int>(std::lround(std::max(radiusPx, 0.0f) * 2.0f)),
                  static_cast<int>(std::lround(std::max(thicknessPx, 0.0f) * 2.0f)),
                  (std::uint32_t{color.a} << 24) | (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b};
    if (SDL_Texture** kept = cache_.find(key)) return *kept;
    // The edge is drawn at the snapped size, so scale radius and thickness with it.
    const float sx = key.w / wPx, sy = key.h / hPx, s = std::min(sx, sy);
    const std::vector<std::uint8_t> cover = shapeCoverage(kind, key.w, key.h, key.radius2 * 0.5f * s, key.thickness2 * 0.5f * s);
    std::vector<std::uint32_t> pixels(cover.size());
    const std::uint32_t rgb = key.argb & 0x00FFFFFFu, alpha = key.argb >> 24;
    // Adding 127 rounds the division; the colour channels stay unmultiplied, as SDL's blend mode
    // expects.
    for (std::size_t i = 0; i < cover.size(); ++i) pixels[i] = ((cover[i] * alpha + 127) / 255) << 24 | rgb;
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, key.w, key.h);
    // A failure is not cached, so the next call tries again.
    if (!tex) return nullptr;
    SDL_UpdateTexture(tex, nullptr, pixels.data(), key.w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    cache_.insert(key, tex, pixels.size() * 4);
    return tex;
}

}  // namespace pb
