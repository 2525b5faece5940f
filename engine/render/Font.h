// TrueType fonts (SDL2_ttf) and the style of a text label.
//
// Sizes are in screen pixels: `size` is the font's em size in pixels (its point size at 72 dpi). The
// UI layer converts canvas units to pixels before it asks for text. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/core/Math.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextStyle {
    std::string font;                 // path of a .ttf file; empty means `defaultFontPath()`
    int size = 32;                    // pixels; ignored when `bestFit` is on
    Color color = Color::black();     // alpha included
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    bool wrap = true;                 // break lines to stay within the box's width
    float lineSpacing = 1.f;          // distance between baselines, times the font's own line height
    bool bestFit = false;             // take the largest size in [minSize, maxSize] that fits the box
    int minSize = 10;
    int maxSize = 40;
};

// The font used when a style names none. Starts as DejaVu Sans from the system's fonts; the
// application points it at the font it ships.
const std::string& defaultFontPath();
void setDefaultFontPath(std::string path);

// Open fonts, one per (file, pixel size): at most kMaxOpen, the least recently asked for closed
// first (best fit tries many sizes, each with its own glyph cache). A font that cannot be opened is
// reported once (logged error) and then answers nullptr without retrying.
class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // nullptr when the file is missing or not a font, or `size` is below 1. Valid until the next get.
    TTF_Font* get(const std::string& path, int size);
    size_t openFonts() const { return fonts_.size(); }
    static constexpr size_t kMaxOpen = 24;

private:
    struct Open {
        TTF_Font* font = nullptr;
        uint64_t lastUse = 0;
    };
    bool initialised_ = false;
    std::map<std::pair<std::string, int>, Open> fonts_;
    uint64_t uses_ = 0;
    std::set<std::string> failed_;
};

}  // namespace eng
