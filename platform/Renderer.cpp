/*
 * Draws a scene of images and texts through SDL, either with a renderer handed in or with a
 * software renderer on a surface it makes itself. Each draw clears the target, works out one
 * transform from layout units to pixels and walks the node tree from the root, passing opacity
 * down. Images and texts become cached textures, copied pixel for pixel where the node is upright
 * and drawn as two triangles where it is not. The caches hold textures of the current SDL
 * renderer, so they are dropped before it and rebuilt after it. Problems met while drawing are
 * noted in error_ and the rest of the frame still appears.
 */
#include "platform/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/Fonts.h"
#include "platform/ShapeCache.h"
#include "platform/TextCache.h"

namespace pb {

namespace {

// Above this many pixels per side a text or glyph is drawn scaled up from this size instead.
constexpr int kMaxTextPixelSize = 1024;

// Applied to the pairs (a, b) and (c, d) of an Affine, this gives the pixels covered by one local
// unit along x and along y, whatever the rotation.
float length(float x, float y) { return std::sqrt(x * x + y * y); }

// Rounds to nearest, so 200 at opacity 0.5 gives 100, while 1 at 0.4 gives 0 and the callers then
// skip the object.
std::uint8_t scaleAlpha(std::uint8_t a, float opacity) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(a * opacity, 0.0f, 255.0f)));
}

// A quarter turn does not count as aligned: it moves the whole scale into b and c.
bool axisAligned(const Affine& m) { return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f; }

TextCache::Align alignOf(HAlign h) {
    switch (h) {
        case HAlign::Left: return TextCache::Align::Left;
        case HAlign::Right: return TextCache::Align::Right;
        case HAlign::Center: break;
    }
    return TextCache::Align::Center;
}

}  // namespace

// Lives for one draw call and refers to the caller's scene, so it must not be kept beyond it.
struct Renderer::Context {
    const Scene& scene;
    SceneLayout layout;
    Affine toPixels;  // layout units → SDL pixels (origin top-left, y down)
};

Renderer::Renderer(SDL_Renderer* renderer, PictureTable pictures, FontTable fonts, std::vector<std::string> fontDirs)
    : pictures_(std::move(pictures)), fontTable_(std::move(fonts)), renderer_(renderer) {
    if (!renderer_) throw std::runtime_error("renderer: no SDL renderer given");
    try {
        init(std::move(fontDirs));
    } catch (...) {
        release();
        throw;
    }
}

Renderer::Renderer(int widthPx, int heightPx, PictureTable pictures, FontTable fonts, std::vector<std::string> fontDirs)
    : pictures_(std::move(pictures)), fontTable_(std::move(fonts)), owned_(true) {
    try {
        makeSoftware(widthPx, heightPx);
        init(std::move(fontDirs));
    } catch (...) {
        release();
        throw;
    }
}

Renderer::~Renderer() { release(); }

// Also undoes a half-finished constructor, whose destructor never runs.
void Renderer::release() {
    // The order matters: cached textures go before the SDL renderer they belong to, the text cache
    // before the fonts it was built on, the renderer before the surface it draws into, and SDL_ttf
    // shuts down last.
    texts_.reset();
    shapes_.reset();
    fonts_.reset();
    if (owned_) {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    renderer_ = nullptr;
    surface_ = nullptr;
    if (ttfInit_) TTF_Quit();
    ttfInit_ = false;
}

void Renderer::init(std::vector<std::string> fontDirs) {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    // Set only after a successful start, so release calls TTF_Quit only when there is a start to
    // match.
    ttfInit_ = true;
    // The icon font is opened below only when some picture is a glyph, so a table without glyphs
    // does not need it there.
    const bool glyphs = std::any_of(pictures_.begin(), pictures_.end(),
                                    [](const auto& p) { return p.second.kind == PictureDef::Kind::Glyph; });
    fonts_ = std::make_unique<FontCache>(fontTable_, std::move(fontDirs), glyphs);
    // Open each face once now, so a file that is not a font fails at start-up.
    for (const auto& [name, def] : fontTable_) fonts_->get(name, 16);
    if (glyphs) fonts_->get(kIconFontName, 16);
    makeCaches();
}

// The caches must already be empty when this runs, because destroying the renderer also ends its
// textures. Sizes below 1 are raised to 1.
void Renderer::makeSoftware(int widthPx, int heightPx) {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    // Cleared at once, so that release does not destroy the old renderer a second time if one of
    // the steps below throws.
    renderer_ = nullptr;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(widthPx, 1), std::max(heightPx, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) throw std::runtime_error(std::string("cannot make a drawing surface: ") + SDL_GetError());
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) throw std::runtime_error(std::string("cannot make a software renderer: ") + SDL_GetError());
}

void Renderer::makeCaches() {
    // Textures belong to one SDL renderer; carry the counters over to the new caches.
    DrawStats carried = stats();
    texts_.reset();
    shapes_.reset();
    frame_.textHits = carried.textHits;
    frame_.textMisses = carried.textMisses;
    frame_.shapeHits = carried.shapeHits;
    frame_.shapeMisses = carried.shapeMisses;
    texts_ = std::make_unique<TextCache>(renderer_, *fonts_, kTextCacheBytes);
    shapes_ = std::make_unique<ShapeCache>(renderer_, kShapeCacheBytes);
}

SDL_Renderer* Renderer::createWindowRenderer(SDL_Window* window) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) throw std::runtime_error(std::string("cannot make a renderer for the window: ") + SDL_GetError());
    return r;
}

// Adds the live caches' hit and miss counts to the base held in frame_. The null checks are needed
// because makeCaches calls this before the first caches exist.
DrawStats Renderer::stats() const {
    DrawStats s = frame_;
    if (texts_) {
        s.textHits += texts_->hits();
        s.textMisses += texts_->misses();
    }
    if (shapes_) {
        s.shapeHits += shapes_->hits();
        s.shapeMisses += shapes_->misses();
    }
    return s;
}

// Keeps the first message of a frame, since later ones would hide it; draw clears it for the next
// frame.
void Renderer::fail(const std::string& message) {
    if (error_.empty()) error_ = message;
}

void Renderer::draw(const Scene& scene, const ScreenFit& fit, Color background) {
    // Only the owned case has a surface to compare with the wanted size. The textures go first
    // because they belong to the renderer that makeSoftware destroys.
    if (owned_ && (surface_->w != fit.widthPx || surface_->h != fit.heightPx)) {
        texts_.reset();
        shapes_.reset();
        makeSoftware(fit.widthPx, fit.heightPx);
        makeCaches();
    }
    frame_.objectsDrawn = frame_.imagesDrawn = frame_.textsDrawn = 0;
    error_.clear();

    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
    SDL_RenderClear(renderer_);
    // Stays on for the whole frame, so that flat fills with partial alpha mix with what lies
    // beneath them.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    // The fit is affine; read it off three points, then flip y to SDL's downward rows.
    const Vec2 o = fit.layoutToPixel({0.0f, 0.0f});
    // With a scale of 2, an origin at pixel (400, 300) and a height of 600, the result is {2, 0,
    // 0, -2, 400, 300}. Layout point (10, 20) then lands on column 420 and row 260, which is 340
    // rows up from the bottom.
    const Vec2 ex = fit.layoutToPixel({1.0f, 0.0f}) - o;
    const Vec2 ey = fit.layoutToPixel({0.0f, 1.0f}) - o;
    const float h = static_cast<float>(fit.heightPx);
    Context ctx{scene, SceneLayout(scene, fit), Affine{ex.x, -ex.y, ey.x, -ey.y, o.x, h - o.y}};
    drawNode(ctx, scene.root().index(), 1.0f);
    SDL_RenderFlush(renderer_);
}

// Draws a node before its children, so children cover their parent and later siblings cover
// earlier ones. Group opacities multiply on the way down: 0.5 inside 0.5 gives 0.25. An inactive
// or dead node hides everything below it.
void Renderer::drawNode(Context& ctx, std::uint32_t index, float opacity) {
    const SceneNode* n = ctx.scene.nodeAt(index);
    if (!n || !n->alive || !n->active) return;
    if (n->group) opacity *= std::clamp(n->group->opacity, 0.0f, 1.0f);
    if (opacity <= 0.0f) return;  // nothing below can show
    if (n->image || n->text) {
        const Obj obj = ctx.scene.handle(index);
        const Affine m = ctx.toPixels * ctx.layout.worldTransform(obj);
        const Rect r = ctx.layout.localRect(obj);
        // An empty rectangle skips only the node's own content; its children are still visited.
        if (r.w > 0.0f && r.h > 0.0f) {
            if (n->image) drawImage(m, r, *n->image, opacity);
            if (n->text) drawText(m, r, *n->text, opacity);
        }
    }
    for (std::uint32_t c : n->children) drawNode(ctx, c, opacity);
}

bool Renderer::snappedRect(const Affine& m, const Rect& r, SDL_Rect& out) {
    // Upright means d is negative, because local y points up and pixel rows run down. On false,
    // out is left as it was.
    if (!axisAligned(m) || m.a <= 0.0f || m.d >= 0.0f) return false;  // turned or mirrored
    const Vec2 tl = m.apply({r.x, r.y + r.h}), br = m.apply({r.x + r.w, r.y});
    // Both corners are rounded, not the size, so that neighbours sharing an edge leave no gap: a
    // box from 10.4 to 20.6 covers 10 to 21, and the next one, starting at 20.6, begins at 21.
    const int x0 = static_cast<int>(std::lround(tl.x)), y0 = static_cast<int>(std::lround(tl.y));
    out = {x0, y0, static_cast<int>(std::lround(br.x)) - x0, static_cast<int>(std::lround(br.y)) - y0};
    // A hairline thinner than a pixel stays one pixel wide rather than vanishing by rounding.
    if (out.w == 0 && br.x - tl.x > 0.25f) out.w = 1;
    // A span from 5.1 to 5.4 rounds to nothing and is widened to one pixel; from 5.1 to 5.3 it
    // stays empty.
    if (out.h == 0 && br.y - tl.y > 0.25f) out.h = 1;
    return true;
}

void Renderer::blit(SDL_Texture* tex, const SDL_Rect& dst, Color c) {
    // A texture keeps its last colour and alpha settings, and cached ones are shared between
    // objects, so both are set before each copy.
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopy(renderer_, tex, nullptr, &dst);
}

void Renderer::drawQuad(SDL_Texture* tex, const Affine& m, const Rect& r, Color c) {
    // Local corners, y up: the top-left corner is the texture's first row.
    const Vec2 tl = m.apply({r.x, r.y + r.h}), tr = m.apply({r.x + r.w, r.y + r.h});
    const Vec2 br = m.apply({r.x + r.w, r.y}), bl = m.apply({r.x, r.y});
    const SDL_Color col{c.r, c.g, c.b, c.a};
    const SDL_Vertex v[4] = {{{tl.x, tl.y}, col, {0.0f, 0.0f}},
                             {{tr.x, tr.y}, col, {1.0f, 0.0f}},
                             {{br.x, br.y}, col, {1.0f, 1.0f}},
                             {{bl.x, bl.y}, col, {0.0f, 1.0f}}};
    // Two triangles that share the diagonal from top left to bottom right.
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    // The tint travels in the vertices, so settings left by an earlier blit of this texture go
    // back to neutral. Without a texture the quad is a flat fill.
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    SDL_RenderGeometry(renderer_, tex, v, 4, kIndices, 6);
}

// A texture made for `m`'s pixel size: copied one texel to one pixel when upright, so the
// software renderer takes its plain blit and text stays sharp; turned or scaled, as a quad.
void Renderer::drawSized(SDL_Texture* tex, int texW, int texH, const Affine& m, const Rect& r, Color c) {
    SDL_Rect dst;
    // Allows for rounding by one pixel plus a fiftieth of the size: 5 pixels for a texture 200
    // wide, 1 for one 30 wide. Within that, the copy keeps the texture's own size and is not
    // stretched to dst.
    if (snappedRect(m, r, dst) && std::abs(dst.w - texW) <= 1 + texW / 50 && std::abs(dst.h - texH) <= 1 + texH / 50) {
        blit(tex, {dst.x, dst.y, texW, texH}, c);
        return;
    }
    drawQuad(tex, m, r, c);
}

void Renderer::drawImage(const Affine& m, const Rect& r, const ImagePart& img, float opacity) {
    Color c = img.color;
    c.a = scaleAlpha(c.a, opacity);
    // Leaves before the lookup, so an invisible image is not reported for an unknown picture name.
    if (c.a == 0) return;
    const PictureDef* pic = nullptr;
    if (!img.picture.empty()) {
        const auto it = pictures_.find(img.picture);
        if (it == pictures_.end()) {
            fail("picture '" + img.picture + "' is not in the picture table");
            return;
        }
        pic = &it->second;
    }
    ++frame_.objectsDrawn;
    ++frame_.imagesDrawn;
    // No picture name means a plain filled rectangle.
    if (!pic) {
        SDL_Rect dst;
        if (snappedRect(m, r, dst)) {
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(renderer_, &dst);
        } else {
            drawQuad(nullptr, m, r, c);
        }
        return;
    }
    if (pic->kind == PictureDef::Kind::Glyph) {
        drawGlyph(m, r, pic->codepoint, c);
        return;
    }
    // Corner radius and thickness follow the smaller scale: with 2 across and 3 up, a radius of 4
    // becomes 8 pixels.
    const float sx = length(m.a, m.b), sy = length(m.c, m.d), s = std::min(sx, sy);
    SDL_Rect dst;
    // The colour goes into the cache request here, so the blit is given plain white and adds no
    // second tint.
    if (snappedRect(m, r, dst)) {
        // Upright: a texture of exactly the covered pixels.
        SDL_Texture* tex = shapes_->get(pic->kind, static_cast<float>(dst.w), static_cast<float>(dst.h),
                                        pic->radius * s, pic->thickness * s, true, c);
        if (tex) blit(tex, dst, {255, 255, 255, 255});
        return;
    }
    // Sizes are measured along the turned sides, not from the screen box around them. The request
    // carries no colour; drawQuad applies it.
    SDL_Texture* tex = shapes_->get(pic->kind, r.w * sx, r.h * sy, pic->radius * s, pic->thickness * s, false);
    if (tex) drawQuad(tex, m, r, c);
}

void Renderer::drawGlyph(const Affine& m, const Rect& r, char32_t cp, Color c) {
    const float sy = length(m.c, m.d);
    // The font size is the rectangle's height in pixels; one that rounds to 0 draws nothing.
    const int px = std::clamp(static_cast<int>(std::lround(r.h * sy)), 0, kMaxTextPixelSize);
    if (px < 1) return;
    TTF_Font* font = nullptr;
    try {
        font = fonts_->get(kIconFontName, px);
    } catch (const std::exception& e) {
        fail(e.what());
        return;
    }
    const TextImage img = texts_->get(kIconFontName, px, utf8Encode(cp), 0, TextCache::Align::Left);
    if (!img.texture) return;
    // The starting values describe the whole image width and the space from baseline to ascent.
    // They stand in when the metrics call fails, as its result is not checked.
    int minx = 0, maxx = img.w, miny = 0, maxy = TTF_FontAscent(font), advance = 0;
    TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &advance);
    // The em box fills the rectangle's height; the ink is centred, shrunk if it is too wide.
    float unit = r.h / static_cast<float>(px);  // layout units per texel
    const int inkW = std::max(maxx - minx, 1);
    // With a height of 20 at 40 pixels, unit is 0.5, so ink 60 texels wide would need 30 units. In
    // a rectangle 24 wide, unit drops to 24 / 60 = 0.4.
    if (inkW * unit > r.w) unit = r.w / static_cast<float>(inkW);
    const float inkCx = 0.5f * (minx + maxx);
    // Glyph metrics count up from the baseline while the image counts down from its top. With an
    // ascent of 30 and ink from 0 to 20, the centre lies 20 texels below the top.
    const float inkCy = static_cast<float>(TTF_FontAscent(font)) - 0.5f * (miny + maxy);
    const float cx = r.x + 0.5f * r.w, cy = r.y + 0.5f * r.h;
    const float w = img.w * unit, h = img.h * unit;
    // A Rect starts at its bottom edge, so the image's top is found first and the height then
    // taken off.
    const Rect quad{cx - inkCx * unit, cy + inkCy * unit - h, w, h};
    drawSized(img.texture, img.w, img.h, m, quad, c);
}

void Renderer::drawText(const Affine& m, const Rect& r, const TextPart& t, float opacity) {
    // Written as a negated comparison so that a size that is not a number is turned away too.
    if (t.text.empty() || !(t.size > 0.0f)) return;
    Color c = t.color;
    c.a = scaleAlpha(c.a, opacity);
    if (c.a == 0) return;
    if (!fonts_->has(t.font)) {
        fail("font '" + t.font + "' is not in the font table");
        return;
    }
    const float sy = length(m.c, m.d);
    // Only the vertical scale picks the font size. Where the horizontal scale differs enough,
    // drawSized stretches the result as a quad.
    const int px = std::min(static_cast<int>(std::lround(t.size * sy)), kMaxTextPixelSize);
    if (px < 1) return;
    // Makes up for rounding and for the size limit: a text that needs 2000 pixels is rendered at
    // 1024, and its larger unit brings it back to full size.
    const float unit = t.size / static_cast<float>(px);  // layout units per texel
    // The wrap width is in texels: at size 10 and 20 pixels, unit is 0.5 and a rectangle 100 wide
    // wraps at 200. At least 1 is passed, as 0 is the value for text that does not wrap.
    const int wrapPx = t.wrap ? std::max(static_cast<int>(r.w / unit), 1) : 0;
    TextImage img;
    try {
        img = texts_->get(t.font, px, t.text, wrapPx, alignOf(t.halign));
    } catch (const std::exception& e) {
        fail(e.what());
        return;
    }
    if (!img.texture) return;
    const float w = img.w * unit, h = img.h * unit;
    // Text larger than its rectangle is not clipped. Centred text 120 wide in a width of 100
    // starts 10 units before the left edge.
    float x = r.x + 0.5f * (r.w - w);
    if (t.halign == HAlign::Left) x = r.x;
    if (t.halign == HAlign::Right) x = r.x + r.w - w;
    float y = r.y + 0.5f * (r.h - h);
    // Local y points up, so the top position is the higher value.
    if (t.valign == VAlign::Top) y = r.y + r.h - h;
    if (t.valign == VAlign::Bottom) y = r.y;
    ++frame_.objectsDrawn;
    ++frame_.textsDrawn;
    drawSized(img.texture, img.w, img.h, m, {x, y, w, h}, c);
}

bool Renderer::writePng(const std::string& path) {
    // SDL may still hold queued drawing, which has to reach the target before its pixels are read.
    SDL_RenderFlush(renderer_);
    if (surface_) {
        if (IMG_SavePNG(surface_, path.c_str()) == 0) return true;
        // Written straight to error_ and not through fail, so that the reason for this failure
        // replaces an older drawing message.
        error_ = "cannot write '" + path + "': " + IMG_GetError();
        return false;
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        error_ = std::string("cannot read the screen size: ") + SDL_GetError();
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        error_ = std::string("cannot make a surface: ") + SDL_GetError();
        return false;
    }
    // The pixels are requested in the format the surface was made with, and its pitch is passed
    // because rows may be padded.
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    if (!ok) error_ = std::string("cannot read the frame back: ") + SDL_GetError();
    if (ok && IMG_SavePNG(shot, path.c_str()) != 0) {
        error_ = "cannot write '" + path + "': " + IMG_GetError();
        ok = false;
    }
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace pb
