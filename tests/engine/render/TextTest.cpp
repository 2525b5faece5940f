/*
 * Draws black text on a white headless frame and judges it by the dark pixels in a screenshot, and
 * asks the text renderer directly for layouts, fitted sizes and cached labels. The fixture creates
 * a fresh renderer and a base style per test; tests that need other settings change a copy of that
 * style. Drawing tests go through draw() to a captured texture and from there to inkOf(), which
 * reduces it to a bounding box and a pixel count. Tests that redirect the log must put it back
 * themselves, because the log settings are global and outlive a test.
 */
#include "engine/render/TextRenderer.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/RenderTestSupport.h"

using eng::Rect;
using eng::TextAlignH;
using eng::TextAlignV;
using eng::TextStyle;

namespace {

// The tests measure real glyphs, so this file has to exist on the machine that runs them; with an
// unreadable font nothing is drawn and the ink checks fail.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Bounding box (screen pixels) of pixels darker than the white background.
struct Ink {
    // The box starts inside out, so the first dark pixel sets all four edges through min and max.
    // With no ink it stays that way and cx() and cy() give meaningless numbers; check any() or
    // count first.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
    bool any() const { return count > 0; }
    // The edges are inclusive pixel positions: ink from x = 120 to x = 180 has its centre at 150.
    float cx() const { return (x0 + x1) * 0.5f; }
    float cy() const { return (y0 + y1) * 0.5f; }
};

// Looks at the red channel alone, which is enough for black on white. Faint antialiased edge
// pixels of 128 and above do not count, and pure red text would count as no ink. Rows run from the
// top of the screen down.
Ink inkOf(const eng::Texture& shot) {
    Ink ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (rendertest::screenPixel(shot, x, y).r < 128) {
                ink.x0 = std::min(ink.x0, x);
                ink.y0 = std::min(ink.y0, y);
                ink.x1 = std::max(ink.x1, x);
                ink.y1 = std::max(ink.y1, y);
                ++ink.count;
            }
    return ink;
}

class Text : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use renderer without
    // checking it.
    void SetUp() override {
        renderer = eng::Renderer::createHeadless(300, 160);
        ASSERT_TRUE(renderer);
        style.font = kFont;
        style.size = 24;
        style.color = eng::Color::black();
    }
    // Renders one whole frame per call, so ink from an earlier call cannot leak into the next
    // shot. The capture is taken while the frame is still open, before endFrame().
    std::shared_ptr<eng::Texture> draw(std::string_view text, const TextStyle& s, const Rect& box) {
        renderer->beginFrame(eng::Color::white());
        renderer->drawText(text, s, box);
        auto shot = renderer->capture();
        renderer->endFrame();
        return shot;
    }
    std::unique_ptr<eng::Renderer> renderer;
    TextStyle style;
};

}  // namespace

TEST_F(Text, DrawsInkInsideItsBoxOnly) {
    // The far edges are 20 + 200 = 220 and 30 + 60 = 90, the limits used below.
    const Rect box{20, 30, 200, 60};
    auto shot = draw("Hello, world", style, box);
    Ink ink = inkOf(*shot);
    ASSERT_GT(ink.count, 50);
    EXPECT_GE(ink.x0, 20);
    EXPECT_LE(ink.x1, 220);
    EXPECT_GE(ink.y0, 30);
    EXPECT_LE(ink.y1, 90);
}

TEST_F(Text, AccentedLettersRender) {
    TTF_Font* font = renderer->text().fonts().get(kFont, 24);
    ASSERT_TRUE(font);
    // A u32string yields one code point per step, as the glyph query needs; a plain char string
    // would yield UTF-8 bytes. Looping over the bare literal would also visit its terminating
    // zero.
    for (char32_t c : std::u32string(U"äöüßñéçÄÖÜ"))
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << "U+" << std::hex << uint32_t(c);
    // Each accented letter draws more ink than its plain letter (the accent).
    const std::pair<const char*, const char*> pairs[] = {{"ä", "a"}, {"ö", "o"}, {"ü", "u"}, {"ñ", "n"},
                                                          {"é", "e"}, {"ç", "c"}};
    for (auto [accented, plain] : pairs) {
        SCOPED_TRACE(accented);
        // Both letters use the same style and box, so the difference in count comes from the
        // glyphs alone.
        int a = inkOf(*draw(accented, style, {10, 10, 100, 60})).count;
        int p = inkOf(*draw(plain, style, {10, 10, 100, 60})).count;
        EXPECT_GT(a, p);
    }
    // This letter has no plain partner to compare with, so a minimum amount of ink has to do.
    EXPECT_GT(inkOf(*draw("ß", style, {10, 10, 100, 60})).count, 20);
}

TEST_F(Text, AlignmentPlacesTheBlockInTheBox) {
    const Rect box{0, 0, 300, 160};
    struct Case {
        TextAlignH h;
        TextAlignV v;
        int col, row;  // expected third of the box (0, 1, 2)
    };
    const Case cases[] = {
        {TextAlignH::Left, TextAlignV::Top, 0, 0},      {TextAlignH::Center, TextAlignV::Middle, 1, 1},
        {TextAlignH::Right, TextAlignV::Bottom, 2, 2},  {TextAlignH::Right, TextAlignV::Top, 2, 0},
        {TextAlignH::Left, TextAlignV::Bottom, 0, 2},   {TextAlignH::Center, TextAlignV::Top, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.h) << "/" << int(c.v));
        TextStyle s = style;
        s.alignH = c.h;
        s.alignV = c.v;
        Ink ink = inkOf(*draw("Word", s, box));
        // Without ink the centre would be computed from the inside-out start values, so stop here
        // first.
        ASSERT_TRUE(ink.any());
        // A third of the width is 300 / 3 = 100 pixels: a centre at x = 150 gives 1.5, cut to
        // column 1. Rows work the same with 160 / 3, about 53.3: a centre at y = 80 gives row 1.
        EXPECT_EQ(static_cast<int>(ink.cx() / 100), c.col);
        EXPECT_EQ(static_cast<int>(ink.cy() / (160.f / 3)), c.row);
    }
}

TEST_F(Text, LinesWrapWithinTheWidth) {
    eng::TextRenderer& text = renderer->text();
    // A height of 0 sets no limit, which is why more than two lines still count as fitting below.
    auto l = text.layout("the quick brown fox jumps over the lazy dog", style, 150, 0);
    ASSERT_GT(l.lines.size(), 2u);
    for (const auto& line : l.lines) EXPECT_LE(line.width, 150) << line.text;
    EXPECT_TRUE(l.fits);
    EXPECT_EQ(text.layout("one\ntwo", style, 0, 0).lines.size(), 2u);
    // A word longer than the line is broken between letters, never lost.
    auto longWord = text.layout("Donaudampfschifffahrtsgesellschaft", style, 100, 0);
    // Joining the pieces without a separator also shows that breaking a word adds no hyphen.
    std::string joined;
    for (const auto& line : longWord.lines) joined += line.text;
    EXPECT_EQ(joined, "Donaudampfschifffahrtsgesellschaft");
    // A broken word counts as not fitting although its letters are kept. Best fit relies on this
    // to go on shrinking until the word is whole.
    EXPECT_FALSE(longWord.fits);
    // A box wider than any screen (a template may say 1e30) keeps the text on one line.
    EXPECT_EQ(text.layout("the quick brown fox", style, 1e30f, 1e30f).lines.size(), 1u);
    // Wrapping off keeps one line.
    TextStyle noWrap = style;
    noWrap.wrap = false;
    EXPECT_EQ(text.layout("the quick brown fox", noWrap, 50, 0).lines.size(), 1u);
    // Line spacing scales the distance between lines.
    TextStyle spaced = style;
    spaced.lineSpacing = 2.f;
    auto a = text.layout("a\nb", style, 0, 0), b = text.layout("a\nb", spaced, 0, 0);
    // One pixel of tolerance leaves room for rounding of the line step.
    EXPECT_NEAR(b.lineStep, 2 * a.lineStep, 1);
    EXPECT_GT(b.height, a.height);
}

TEST_F(Text, BestFitShrinksALongText) {
    TextStyle fit = style;
    fit.bestFit = true;
    fit.minSize = 8;
    fit.maxSize = 60;
    eng::TextRenderer& text = renderer->text();
    const float w = 200, h = 50;
    const int shortSize = text.fitSize("Hi", fit, w, h);
    const int longSize = text.fitSize("A much longer sentence that has to shrink to fit the box", fit, w, h);
    // Above the style's own size of 24: best fit can enlarge text as well, up to maxSize.
    EXPECT_GT(shortSize, 30);
    EXPECT_LT(longSize, shortSize);
    EXPECT_GE(longSize, 8);
    auto l = text.layout("A much longer sentence that has to shrink to fit the box", fit, w, h);
    EXPECT_EQ(l.size, longSize);
    EXPECT_TRUE(l.fits);
    EXPECT_LE(l.height, h);
    // One size larger would not fit: it is the largest.
    TextStyle bigger = fit;
    // Best fit has to be off here, or layout() would choose the size itself and ignore the one
    // set.
    bigger.bestFit = false;
    bigger.size = longSize + 1;
    EXPECT_FALSE(text.layout("A much longer sentence that has to shrink to fit the box", bigger, w, h).fits);
    // Drawn, the long text stays inside its box.
    Ink ink = inkOf(*draw("A much longer sentence that has to shrink to fit the box", fit, {20, 20, w, h}));
    // The box spans y = 20 to 20 + 50 = 70.
    EXPECT_GE(ink.y0, 20);
    EXPECT_LE(ink.y1, 70);
}

TEST_F(Text, BestFitTakesTheLargestSizeWhoseWholeLayoutFits) {
    // Boxes that refuse a size for its height, for a word too long for a line, for an unwrapped
    // line too wide, or not at all; paragraphs and long texts.
    struct Case {
        const char* text;
        float w, h;
        bool wrap;
    } const cases[] = {
        {"A much longer sentence that has to shrink to fit the box", 200, 50, true},
        {"A much longer sentence that has to shrink to fit the box", 280, 150, true},
        {"First paragraph here\nand a second one\n\nand a third after an empty line", 260, 140, true},
        {"Incomprehensibilities", 120, 150, true},
        {"Short words but a Supercalifragilistic one", 150, 150, true},
        {"One line that is not wrapped at all", 220, 60, false},
        {"Hi", 200, 50, true},
        {"Hi", 0, 0, true},
    };
    TextStyle fit = style;
    fit.bestFit = true;
    fit.minSize = 8;
    fit.maxSize = 60;
    eng::TextRenderer& text = renderer->text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fit.wrap = c.wrap;
        // Checked from both sides: the chosen size must fit and the next one must not, so a search
        // that stops too early fails as well as one that goes too far.
        const int size = text.fitSize(c.text, fit, c.w, c.h);
        TextStyle at = fit;
        at.bestFit = false;
        at.size = size;
        // minSize is the floor and is returned even when the text does not fit at it.
        EXPECT_TRUE(size == fit.minSize || text.layout(c.text, at, c.w, c.h).fits) << size;
        // At maxSize there is no larger size to try; the 0 x 0 box, which sets no limits, ends up
        // here.
        if (size < fit.maxSize) {
            at.size = size + 1;
            EXPECT_FALSE(text.layout(c.text, at, c.w, c.h).fits) << size;
        }
        // The layout best fit hands out is the whole one at that size.
        const eng::TextLayout l = text.layout(c.text, fit, c.w, c.h);
        // The check above may have left size + 1 in this style, so the chosen size is put back.
        at.size = size;
        const eng::TextLayout whole = text.layout(c.text, at, c.w, c.h);
        EXPECT_EQ(l.size, size);
        EXPECT_EQ(l.lines.size(), whole.lines.size());
        EXPECT_EQ(l.height, whole.height);
    }
}

TEST_F(Text, UnchangedLabelsComeFromTheCache) {
    eng::TextRenderer& text = renderer->text();
    // The two boxes differ in position only. The texture is shared, while each label gets its own
    // rect, as the x of 50 shows below.
    auto a = text.label("Score", style, {0, 0, 100, 40});
    auto b = text.label("Score", style, {50, 50, 100, 40});
    EXPECT_EQ(a.texture, b.texture) << "same text, font, size, colour and width";
    TextStyle red = style;
    red.color = eng::Color(1, 0, 0, 1);
    // Colour is part of what identifies a cached texture, so a red label cannot reuse the black
    // one.
    EXPECT_NE(text.label("Score", red, {0, 0, 100, 40}).texture, a.texture);
    EXPECT_EQ(b.rect.x, 50);
    EXPECT_FALSE(text.label("", style, {0, 0, 10, 10}).texture);
}

TEST_F(Text, AMissingFontIsReportedAndDrawsNothing) {
    // Until the log is restored below, use EXPECT rather than ASSERT: an ASSERT returns from the
    // test at once and would leave the log quiet for the tests that follow.
    eng::log::setQuiet(true);
    eng::log::setCapture(true);
    TextStyle s = style;
    s.font = "/nonexistent/font.ttf";
    auto shot = draw("Hello", s, {0, 0, 100, 40});
    EXPECT_TRUE(eng::log::captured("/nonexistent/font.ttf"));
    eng::log::takeCaptured();
    eng::log::setCapture(false);
    eng::log::setQuiet(false);
    EXPECT_FALSE(inkOf(*shot).any());
}

// Opening a FIFO for reading normally blocks until a writer opens it, and there is no writer here.
// A loader that simply opened the path would hang the test instead of failing it.
TEST_F(Text, AFontPathThatIsAFifoIsRefusedInsteadOfWaitedOn) {
    // The process id keeps test runs going on at the same time from sharing one path.
    const std::string fifo = ::testing::TempDir() + "lexipic-font-" + std::to_string(::getpid()) + ".ttf";
    ::unlink(fifo.c_str());
    // mkfifo() fails on an existing path, hence the unlink before it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    eng::log::setQuiet(true);
    eng::log::setCapture(true);
    TextStyle s = style;
    s.font = fifo;
    auto shot = draw("Hello", s, {0, 0, 100, 40});
    EXPECT_TRUE(eng::log::captured("not a regular file"));
    eng::log::takeCaptured();
    eng::log::setCapture(false);
    eng::log::setQuiet(false);
    EXPECT_FALSE(inkOf(*shot).any());
    ::unlink(fifo.c_str());
}
