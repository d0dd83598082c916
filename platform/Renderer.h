#pragma once
// Draws the scene with SDL2: plain and pictured images (rounded rectangles, ellipses, rings, icon
// glyphs), text labels, group opacity, and each object's scale and rotation about its pivot.
// Headless, it draws into a software surface it owns and can write any frame as a PNG.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Layout.h"
#include "platform/Picture.h"
#include "platform/Scene.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace pb {

class FontCache;
class ShapeCache;
class TextCache;

struct DrawStats {
    // The last frame.
    int objectsDrawn = 0;  // images and text labels drawn
    int imagesDrawn = 0;
    int textsDrawn = 0;
    // Since construction.
    std::uint64_t textHits = 0, textMisses = 0;
    std::uint64_t shapeHits = 0, shapeMisses = 0;
};

class Renderer {
public:
    // Draws with `renderer`, which the caller owns (a window's, say).
    Renderer(SDL_Renderer* renderer, PictureTable pictures, FontTable fonts, std::vector<std::string> fontDirs);
    // Headless: a software renderer drawing into a widthPx × heightPx surface of its own, which
    // follows the screen size handed to draw().
    Renderer(int widthPx, int heightPx, PictureTable pictures, FontTable fonts, std::vector<std::string> fontDirs);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A window's renderer: hardware when there is one, software otherwise. Throws when neither
    // can be made.
    static SDL_Renderer* createWindowRenderer(SDL_Window* window);

    // Clears the screen to `background`, then draws every active object in drawing order.
    void draw(const Scene& scene, const ScreenFit& fit, Color background);
    // The last drawn frame as a PNG (call before presenting a window's renderer). False, with
    // lastError() saying why, when it could not be written.
    bool writePng(const std::string& path);

    DrawStats stats() const;
    // The first fault of the last frame (an unknown font, say), or "".
    const std::string& lastError() const { return error_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }  // headless only, else nullptr

    static constexpr std::size_t kTextCacheBytes = 48u << 20;
    static constexpr std::size_t kShapeCacheBytes = 64u << 20;

private:
    struct Context;
    void init(std::vector<std::string> fontDirs);
    void release();
    void makeSoftware(int widthPx, int heightPx);
    void makeCaches();
    void drawNode(Context& ctx, std::uint32_t index, float opacity);
    void drawImage(const Affine& m, const Rect& r, const ImagePart& img, float opacity);
    void drawGlyph(const Affine& m, const Rect& r, char32_t cp, Color c);
    void drawText(const Affine& m, const Rect& r, const TextPart& t, float opacity);
    static bool snappedRect(const Affine& m, const Rect& r, SDL_Rect& out);
    void blit(SDL_Texture* tex, const SDL_Rect& dst, Color c);
    void drawQuad(SDL_Texture* tex, const Affine& m, const Rect& r, Color c);
    void drawSized(SDL_Texture* tex, int texW, int texH, const Affine& m, const Rect& r, Color c);
    void fail(const std::string& message);

    PictureTable pictures_;
    FontTable fontTable_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // owned, headless only
    bool owned_ = false;
    bool ttfInit_ = false;
    std::unique_ptr<FontCache> fonts_;
    std::unique_ptr<TextCache> texts_;
    std::unique_ptr<ShapeCache> shapes_;
    DrawStats frame_;
    std::string error_;
};

}  // namespace pb
