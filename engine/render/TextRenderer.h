// Laying out and rasterising text labels.
//
// A label is the text block drawn once into a texture and cached, so a label that does not change is
// not rendered again. Drawing uses glyph labels: the glyphs' coverage in white, keyed by text, font,
// size, wrap width, alignment and line spacing but not colour, which the renderer applies as a tint,
// so a fade or a colour change reuses the rendered text. `label` gives the text in its colour
// instead, for callers that want the finished pixels. Best-fit sizes are cached the same way.
// Entries unused for a while are dropped (see `endFrame`), and all of them together stay under
// kBudgetBytes. All sizes are screen pixels. Main thread only.
#pragma once
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/Texture.h"

namespace eng {

struct TextLayout {
    struct Line {
        std::string text;  // UTF-8
        int width = 0;     // pixels
    };
    int size = 0;          // font size used (pixels)
    std::vector<Line> lines;
    int width = 0;         // widest line
    int height = 0;        // first line's top to last line's bottom
    int lineStep = 0;      // baseline to baseline
    bool fits = true;      // within the box without breaking a word apart
};

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Lines of `text` for a box of `boxW` x `boxH` pixels. With `style.wrap`, lines break at spaces to
    // stay within `boxW` (a word longer than the line is broken between letters); "\n" always breaks.
    // With `style.bestFit`, the size is the largest in [minSize, maxSize] whose layout fits the box,
    // else `minSize`. A box side <= 0 means unlimited.
    TextLayout layout(std::string_view text, const TextStyle& style, float boxW, float boxH);
    // Pixel size of the text block (`wrapWidth` <= 0: no wrapping); uses `style.size`, never best fit.
    Vec2 measure(std::string_view text, const TextStyle& style, float wrapWidth = 0);
    // The size best fit picks for `box`.
    int fitSize(std::string_view text, const TextStyle& style, float boxW, float boxH);

    // The label for `text` in `box` (screen pixels, top-left origin): its texture and where to draw
    // it 1:1 so that it sits in the box as the alignment says (it may overflow the box when even the
    // smallest size does not fit). Empty texture for empty text or a missing font.
    struct Label {
        std::shared_ptr<Texture> texture;
        Rect rect;
        int size = 0;
    };
    Label label(std::string_view text, const TextStyle& style, const Rect& box);
    // The same label with every glyph white (its alpha the glyphs' coverage) whatever `style.color`:
    // what drawing tints with the colour.
    Label glyphs(std::string_view text, const TextStyle& style, const Rect& box);
    // Whether glyphs() has that label rendered already.
    bool hasGlyphs(std::string_view text, const TextStyle& style, const Rect& box);

    // Labels rendered (rasterised) since the renderer was made, for tests and benchmarks.
    uint64_t rendered() const { return rendered_; }
    size_t labelBytes() const { return labelBytes_; }

    // Called once per frame by the renderer: drops labels unused for `kKeepFrames` frames and keeps
    // the total under `kBudgetBytes`.
    void endFrame();
    static constexpr int kKeepFrames = 300;
    static constexpr size_t kBudgetBytes = size_t{4} << 20;

    size_t cachedLabels() const { return labels_.size(); }
    FontCache& fonts() { return fonts_; }

private:
    struct CachedLabel {
        std::shared_ptr<Texture> texture;
        int size = 0;
        uint64_t lastFrame = 0;
    };
    TextLayout layoutAt(std::string_view text, const TextStyle& style, int size, float boxW, float boxH);
    std::shared_ptr<Texture> rasterise(const TextLayout& layout, const TextStyle& style);
    Label cached(std::string_view text, const TextStyle& style, const Rect& box, bool white);
    std::string keyOf(std::string_view text, const TextStyle& style, const Rect& box, bool white, int* size);

    FontCache fonts_;
    std::unordered_map<std::string, CachedLabel> labels_;
    std::unordered_map<std::string, std::pair<int, uint64_t>> fitSizes_;  // size, last frame used
    size_t labelBytes_ = 0;
    uint64_t frame_ = 0;
    uint64_t rendered_ = 0;
};

}  // namespace eng
