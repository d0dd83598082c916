#pragma once
// Pictures and fonts named by the scene file. Pictures are drawn, not loaded: rounded rectangles,
// circles, rings and icon glyphs scale cleanly to any screen.
#include <string>
#include <unordered_map>

namespace pb {

struct PictureDef {
    enum class Kind { RoundedRect, Circle, Ring, Glyph };
    Kind kind = Kind::RoundedRect;
    float radius = 0.0f;     // corner radius in layout units (RoundedRect)
    float thickness = 0.0f;  // line width in layout units (Ring)
    char32_t codepoint = 0;  // icon font glyph (Glyph), drawn to fill the rectangle's height
};

struct FontDef {
    std::string file;  // a file name, looked for in the assets folder, then the installed font folders
};

using PictureTable = std::unordered_map<std::string, PictureDef>;
using FontTable = std::unordered_map<std::string, FontDef>;

}  // namespace pb
