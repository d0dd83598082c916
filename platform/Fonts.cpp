/*
 * Finds font files, encodes single characters as UTF-8 and keeps a limited set of opened fonts.
 * The cache resolves each file path when it is built, so a missing font fails early, while get()
 * opens fonts on first use and closes the least recently used.
 */
#include "platform/Fonts.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <stdexcept>

namespace pb {

// Order is priority: findFontFile takes the first match, so a file among the assets overrides one
// of the same name in the built-in folders.
std::vector<std::string> defaultFontDirs(const std::string& assetDir) {
    std::vector<std::string> dirs;
    if (!assetDir.empty()) {
        dirs.push_back(assetDir);
        dirs.push_back((std::filesystem::path(assetDir) / "fonts").string());
    }
    dirs.push_back(kInterDir);
    dirs.push_back(kIconFontDir);
    return dirs;
}

std::string findFontFile(const std::string& file, const std::vector<std::string>& dirs) {
    std::string looked;
    for (const std::string& d : dirs) {
        const std::filesystem::path p = std::filesystem::path(d) / file;
        // With an error code, an unreadable folder counts as no match instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
        looked += (looked.empty() ? "" : ", ") + d;
    }
    throw std::runtime_error("font file '" + file + "' not found; looked in: " +
                             (looked.empty() ? std::string("(no folders)") : looked));
}

std::string utf8Encode(char32_t cp) {
    // Surrogates and values past the Unicode range have no UTF-8 form and become the replacement
    // character U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC gives E2 82 AC: the top 4 bits, then two groups of 6.
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

FontCache::FontCache(const FontTable& fonts, std::vector<std::string> dirs, bool needIcons) {
    for (const auto& [name, def] : fonts) {
        if (def.file.empty()) throw std::runtime_error("font '" + name + "' names no file");
        paths_[name] = findFontFile(def.file, dirs);
    }
    // A table entry with the icon font's name takes precedence over the default file.
    if (needIcons && !paths_.count(kIconFontName)) paths_[kIconFontName] = findFontFile(kIconFontFile, dirs);
}

FontCache::~FontCache() {
    for (auto& [key, font] : open_) TTF_CloseFont(font);
}

const std::string& FontCache::path(const std::string& name) const {
    const auto it = paths_.find(name);
    if (it == paths_.end()) throw std::runtime_error("font '" + name + "' is not in the font table");
    return it->second;
}

TTF_Font* FontCache::get(const std::string& name, int pixelSize) {
    const Key key{name, pixelSize};
    if (const auto it = index_.find(key); it != index_.end()) {
        // Splicing moves the entry to the front without invalidating the iterators in index_.
        open_.splice(open_.begin(), open_, it->second);
        return it->second->second;
    }
    const std::string& file = path(name);
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) throw std::runtime_error("cannot open font '" + file + "': " + TTF_GetError());
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    open_.emplace_front(key, font);
    index_[key] = open_.begin();
    // Eviction closes the font, so a pointer from an earlier get() may be dead after a later one.
    while (open_.size() > kMaxOpen) {
        TTF_CloseFont(open_.back().second);
        // Erased before pop_back(), since the key lives in that list entry.
        index_.erase(open_.back().first);
        open_.pop_back();
    }
    return font;
}

}  // namespace pb
