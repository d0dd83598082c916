#pragma once
// Fonts named by the scene file's font table: where their files are, and open faces per pixel
// size. Inter for text and the Material Design Icons font for glyphs, from the assets folder
// first, then where the Debian packages install them.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Picture.h"

typedef struct _TTF_Font TTF_Font;

namespace pb {

constexpr const char* kInterDir = "/usr/share/fonts/opentype/inter";
constexpr const char* kIconFontDir = "/usr/share/fonts/truetype/materialdesignicons-webfont";
constexpr const char* kIconFontFile = "materialdesignicons-webfont.ttf";
// The font-table name glyph pictures are drawn with; without such an entry, kIconFontFile.
constexpr const char* kIconFontName = "icons";

// The folders fonts are looked for in: the assets folder (and its fonts/ folder) when given,
// then the installed font folders.
std::vector<std::string> defaultFontDirs(const std::string& assetDir);

// The first existing `dir/file` over `dirs`. Throws std::runtime_error naming the file and
// every folder looked in when there is none.
std::string findFontFile(const std::string& file, const std::vector<std::string>& dirs);

// UTF-8 of one codepoint (1 to 4 bytes); an invalid codepoint gives U+FFFD.
std::string utf8Encode(char32_t cp);

// Open faces by (font name, pixel size), a bounded number at a time. Sizes follow the scene's
// scale animations, so the least recently used face is closed once there are too many.
class FontCache {
public:
    // Resolves every file of `fonts` now, so a missing font is a start-up error, never a blank
    // label later. The icon font is resolved too when `needIcons` or the table names one.
    FontCache(const FontTable& fonts, std::vector<std::string> dirs, bool needIcons);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    bool has(const std::string& name) const { return paths_.count(name) != 0; }
    // The face of `name` at `pixelSize` (em height in pixels). Throws std::runtime_error for a
    // name the table lacks or a file that will not open.
    TTF_Font* get(const std::string& name, int pixelSize);
    const std::string& path(const std::string& name) const;

    static constexpr std::size_t kMaxOpen = 48;

private:
    using Key = std::pair<std::string, int>;
    std::map<std::string, std::string> paths_;
    std::list<std::pair<Key, TTF_Font*>> open_;  // most recently used first
    std::map<Key, std::list<std::pair<Key, TTF_Font*>>::iterator> index_;
};

}  // namespace pb
