// A text label: UTF-8 text in a TrueType font, laid out inside the object's rectangle.
//
// Sizes (`fontSize`, `minSize`, `maxSize`) are in the rectangle's own units (canvas units inside a
// canvas); they are turned into screen pixels with the canvas scale when drawn. `bestFit` takes the
// largest size in [minSize, maxSize] at which the text fits the rectangle (else minSize).
// `alignment` places the text block in the rectangle (9 positions); `wrap` breaks lines at spaces to
// stay within the rectangle's width; `lineSpacing` multiplies the font's line height.
//
// A text whose size changes from frame to frame because its object or a parent is being scaled
// (a grow, a pulse) is drawn from the label of its unscaled size, scaled, at sizes not rendered yet;
// a size rendered before, or one that holds for a few frames, is drawn exactly. So a grow renders
// the text once, a pulse each of its sizes once, and a text at rest looks as if it had never moved.
//
// `font` names a font in the packed resources without extension ("Fonts/Nunito" for
// Resources/Fonts/Nunito.ttf); empty uses the default font (engine/render/Font.h: the font the
// application ships, DejaVu Sans until then). A font that cannot be found is reported once and the
// default is used instead.
#pragma once
#include <string>

#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

namespace eng {

// The nine anchor positions of a block inside a rectangle (text alignment, layout child alignment).
enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

class Text : public Graphic {
    ENG_COMPONENT(Text)
public:
    Text();

    std::string text;
    std::string font;
    int fontSize = 32;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool wrap = true;

    void reflect(FieldVisitor& f) override;
    void draw(Renderer& renderer, const DrawContext& ctx) override;

    // The style handed to the renderer when one own unit is `pixelsPerUnit` screen pixels.
    TextStyle styleFor(float pixelsPerUnit) const;
    // Size of the text block at `fontSize`, in own units: unwrapped width, and the height when
    // wrapped at the rectangle's current width (when `wrap` is on). (0, 0) for empty text.
    Vec2 preferredSize() const;
    // The path of the font file used (the default font's path when `font` is empty or missing).
    const std::string& fontPath() const;

private:
    // The size the label was last drawn at (pixel sizes, box), and for how many frames in a row.
    struct SizeKey {
        int size = 0, minSize = 0, maxSize = 0;
        long w = 0, h = 0;
        bool operator==(const SizeKey&) const = default;
    };
    SizeKey lastSize_;
    int steadyFrames_ = -1;  // -1: never drawn

    mutable std::string resolvedFor_;
    mutable std::string resolvedPath_;
    mutable bool resolved_ = false;
};

}  // namespace eng
