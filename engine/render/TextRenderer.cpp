/*
 * Turns styled UTF-8 text into cached textures. A request first settles the font size, by search
 * for best fit, then builds a key from text and style; when labels_ lacks that key, the text is
 * broken into lines and drawn into a new texture. Placement in the box is worked out anew on each
 * request, so one texture serves boxes at different positions. Labels and best-fit sizes carry the
 * frame of their last use, and endFrame has to run once per frame because it advances that clock
 * and evicts by it.
 */
#include "engine/render/TextRenderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace eng {

namespace {

// SDL_ttf needs a terminated string, which a string_view need not be, hence the copy. A failed
// measurement counts as width 0, so such text passes the width tests.
int textWidth(TTF_Font* font, std::string_view s) {
    if (s.empty()) return 0;
    std::string z(s);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, z.c_str(), &w, &h) != 0) return 0;
    return w;
}

// In UTF-8 the bytes after the first of a code point have the form 10xxxxxx: "é" is C3 A9, and
// only A9 matches.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offsets of code point starts in `s`, plus s.size() at the end.
std::vector<size_t> codePointStarts(std::string_view s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); ++i)
        if (!isContinuationByte(s[i])) starts.push_back(i);
    // Text that is empty or begins inside a code point still gets a start at 0, so the result has
    // at least two entries.
    if (starts.empty() || starts.front() != 0) starts.insert(starts.begin(), 0);
    starts.push_back(s.size());
    return starts;
}

// Longest prefix of `word` (whole code points, at least one) no wider than `limit`.
size_t fittingPrefix(TTF_Font* font, std::string_view word, int limit) {
    std::vector<size_t> starts = codePointStarts(word);
    // Binary search, relying on a longer prefix being no narrower. starts[n] is the byte length of
    // the first n code points: "aéb" gives 0, 1, 3, 4, so two code points end at byte 3. best
    // begins at 1, so a caller that cuts off the prefix makes progress even when a single letter
    // is wider than the limit.
    size_t lo = 1, hi = starts.size() - 1, best = 1;  // counts of code points
    while (lo <= hi) {
        size_t mid = (lo + hi) / 2;
        if (textWidth(font, word.substr(0, starts[mid])) <= limit) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return starts[best];
}

std::string styleKey(std::string_view text, const std::string& font, int size, const Color& color, int wrapWidth,
                     TextAlignH alignH, float spacing) {
    // Colours are compared as bytes and spacing in thousandths (1.25 gives 1250), so differences
    // too small to matter share an entry. The separators keep the end of the text from running
    // into the font name.
    Rgba8 c = Rgba8::from(color);
    std::string key(text);
    key += '\x1f';
    key += font;
    key += '\x1f';
    key += std::to_string(size) + ',' + std::to_string(c.r) + ',' + std::to_string(c.g) + ',' + std::to_string(c.b) +
           ',' + std::to_string(c.a) + ',' + std::to_string(wrapWidth) + ',' +
           std::to_string(static_cast<int>(alignH)) + ',' + std::to_string(std::lround(spacing * 1000));
    return key;
}

int wrapLimit(const TextStyle& style, float boxW) {
    // Boxes wider than any screen (a template may say 1e30) wrap nowhere, without an out-of-range cast.
    constexpr float kWidest = 1 << 20;
    // Zero stands for no wrapping. The negated comparison sends a NaN width here too.
    if (!style.wrap || !(boxW > 0)) return 0;
    // The small addition keeps a width such as 199.995, just short through float rounding, at 200
    // instead of 199.
    return static_cast<int>(std::floor(std::min(boxW, kWidest) + 0.01f));
}

}  // namespace

TextRenderer::TextRenderer() = default;
TextRenderer::~TextRenderer() = default;

TextLayout TextRenderer::layoutAt(std::string_view text, const TextStyle& style, int size, float boxW, float boxH) {
    TextLayout out;
    out.size = size;
    TTF_Font* font = fonts_.get(style.font, size);
    if (!font) {
        // Without a font there are no lines: the best-fit search takes the size as too large, and
        // rasterise returns no texture.
        out.fits = false;
        return out;
    }
    const int fontHeight = TTF_FontHeight(font);
    // At least 1, so that a very small or negative spacing cannot stack lines on one row or send
    // them upwards.
    out.lineStep = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * style.lineSpacing)));
    const int limit = wrapLimit(style, boxW);
    auto push = [&](std::string line) {
        int w = textWidth(font, line);
        out.lines.push_back({std::move(line), w});
    };
    size_t start = 0;
    // The comparison includes the end of the text so that a last empty paragraph counts: "a\n"
    // gives the lines "a" and "", and empty text gives one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view para = text.substr(start, end - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        start = end + 1;
        if (limit <= 0) {
            push(std::string(para));
            if (boxW > 0 && out.lines.back().width > boxW + 0.5f) out.fits = false;
        } else {
            std::string current;
            bool pushedAny = false;
            size_t pos = 0;
            while (pos < para.size()) {
                size_t space = para.find(' ', pos);
                if (space == std::string_view::npos) space = para.size();
                std::string_view word = para.substr(pos, space - pos);
                pos = space + 1;
                // Runs of spaces give empty words, so a wrapped line has single spaces between
                // words and none at its ends.
                if (word.empty()) continue;
                std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
                if (textWidth(font, candidate) <= limit) {
                    current = std::move(candidate);
                    continue;
                }
                if (!current.empty()) {
                    push(std::move(current));
                    pushedAny = true;
                    current.clear();
                }
                // Ends even if one letter exceeds the limit, since each cut removes at least one
                // code point and an empty remainder has width 0.
                while (textWidth(font, word) > limit) {
                    // Too long for any line: break it between letters.
                    out.fits = false;
                    size_t cut = fittingPrefix(font, word, limit);
                    push(std::string(word.substr(0, cut)));
                    pushedAny = true;
                    word.remove_prefix(cut);
                }
                current = std::string(word);
            }
            // A paragraph that is empty or only spaces still takes up a line, but a word whose
            // last piece was just pushed adds no blank one.
            if (!current.empty() || !pushedAny) push(std::move(current));
        }
        if (end == text.size()) break;
    }
    for (const auto& line : out.lines) out.width = std::max(out.width, line.width);
    // Only the gaps between lines use the step: three lines with a step of 20 and a font height of
    // 24 give 2 * 20 + 24 = 64.
    out.height = out.lines.empty() ? 0 : static_cast<int>(out.lines.size() - 1) * out.lineStep + fontHeight;
    if (boxH > 0 && out.height > boxH + 0.5f) out.fits = false;
    return out;
}

int TextRenderer::fitSize(std::string_view text, const TextStyle& style, float boxW, float boxH) {
    // With minSize above maxSize the range shrinks to maxSize alone.
    const int lo0 = std::max(1, std::min(style.minSize, style.maxSize));
    const int hi0 = std::max(lo0, style.maxSize);
    // Colour and alignment do not affect the size, so fixed values stand in for them and styles
    // differing only there share a result. The range is packed into one number: 10 to 40 becomes
    // 1000040.
    std::string key = styleKey(text, style.font, lo0 * 100000 + hi0, Color::clear(), wrapLimit(style, boxW),
                               TextAlignH::Left, style.lineSpacing) +
                      ',' + std::to_string(std::lround(boxW)) + ',' + std::to_string(std::lround(boxH));
    if (auto it = fitSizes_.find(key); it != fitSizes_.end()) {
        it->second.second = frame_;
        return it->second.first;
    }
    // Assumes that if a size fits, the smaller ones do too. For 10 to 40 it tries 25 first, then
    // 32 or 17; best stays at the minimum when nothing fits.
    int lo = lo0, hi = hi0, best = lo0;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        if (layoutAt(text, style, mid, boxW, boxH).fits) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    fitSizes_[key] = {best, frame_};
    return best;
}

TextLayout TextRenderer::layout(std::string_view text, const TextStyle& style, float boxW, float boxH) {
    int size = style.bestFit ? fitSize(text, style, boxW, boxH) : style.size;
    return layoutAt(text, style, size, boxW, boxH);
}

Vec2 TextRenderer::measure(std::string_view text, const TextStyle& style, float wrapWidth) {
    TextStyle s = style;
    // Wrapping follows the argument alone, whatever the style says.
    s.wrap = wrapWidth > 0;
    TextLayout l = layoutAt(text, s, style.size, wrapWidth, 0);
    return {static_cast<float>(l.width), static_cast<float>(l.height)};
}

std::shared_ptr<Texture> TextRenderer::rasterise(const TextLayout& layout, const TextStyle& style) {
    TTF_Font* font = fonts_.get(style.font, layout.size);
    if (!font || layout.lines.empty()) return nullptr;
    const int w = std::max(1, layout.width), h = std::max(1, layout.height);
    auto texture = Texture::create(w, h, "label");
    uint8_t* d = texture->mutableData();
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const auto& line = layout.lines[i];
        if (line.text.empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) {
            log::warning(std::string("cannot render text: ") + TTF_GetError());
            continue;
        }
        // The code below takes alpha from the top byte of a 32-bit pixel, which holds for ARGB8888
        // only.
        if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            s = c;
            if (!s) continue;
        }
        // Lines are aligned within the widest line, not the box: in a block 100 wide, a centred
        // line of 61 starts at 19. cached() then aligns the block in the box.
        int x0 = 0;
        if (style.alignH == TextAlignH::Center) x0 = (w - line.width) / 2;
        if (style.alignH == TextAlignH::Right) x0 = w - line.width;
        const int top = static_cast<int>(i) * layout.lineStep;
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        for (int sy = 0; sy < s->h; ++sy) {
            const int ty = top + sy;
            if (ty >= h) break;
            const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + sy * s->pitch);
            // Surface rows run top down and texture rows bottom up, so the first text row goes to
            // row h - 1.
            uint8_t* row = d + static_cast<size_t>(h - 1 - ty) * w * 4;
            for (int sx = std::max(0, -x0); sx < s->w && x0 + sx < w; ++sx) {
                uint32_t a = src[sx] >> 24;
                if (a == 0) continue;
                uint8_t& da = row[(x0 + sx) * 4 + 3];
                // Lines may overlap with tight spacing: add coverage as "over" does.
                da = static_cast<uint8_t>(a + (da * (255 - a) + 127) / 255);
            }
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    const Rgba8 c = Rgba8::from(style.color);
    // Colour goes into transparent pixels as well, so blending neighbours does not pull in black
    // at glyph edges. Coverage is scaled by the colour's alpha: 200 at alpha 128 becomes 100.
    for (size_t i = 0, n = texture->byteSize(); i < n; i += 4) {
        d[i] = c.r;
        d[i + 1] = c.g;
        d[i + 2] = c.b;
        d[i + 3] = static_cast<uint8_t>((d[i + 3] * c.a + 127) / 255);
    }
    texture->apply();
    return texture;
}

TextRenderer::Label TextRenderer::label(std::string_view text, const TextStyle& style, const Rect& box) {
    return cached(text, style, box, false);
}

TextRenderer::Label TextRenderer::glyphs(std::string_view text, const TextStyle& style, const Rect& box) {
    return cached(text, style, box, true);
}

std::string TextRenderer::keyOf(std::string_view text, const TextStyle& style, const Rect& box, bool white, int* size) {
    *size = style.bestFit ? fitSize(text, style, box.w, box.h) : style.size;
    const int limit = wrapLimit(style, box.w);
    // White labels have a key no colour can give ("w" after the channels).
    std::string key = styleKey(text, style.font.empty() ? defaultFontPath() : style.font, *size,
                               white ? Color::white() : style.color, limit, style.alignH, style.lineSpacing);
    if (white) key += ",w";
    return key;
}

bool TextRenderer::hasGlyphs(std::string_view text, const TextStyle& style, const Rect& box) {
    int size = 0;
    // Does not refresh the label's last use, though keyOf may run and cache a best-fit search.
    return !text.empty() && labels_.count(keyOf(text, style, box, true, &size)) > 0;
}

TextRenderer::Label TextRenderer::cached(std::string_view text, const TextStyle& style, const Rect& box, bool white) {
    Label out;
    if (text.empty()) return out;
    int size = 0;
    std::string key = keyOf(text, style, box, white, &size);
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        // The height is passed as unlimited because the size is already settled.
        TextLayout l = layoutAt(text, style, size, box.w, 0);
        TextStyle s = style;
        if (white) s.color = Color::white();
        // A null texture is cached too, so a missing font is not retried on each call until the
        // entry is dropped.
        CachedLabel entry{rasterise(l, s), size, frame_};
        if (entry.texture) {
            labelBytes_ += entry.texture->byteSize();
            ++rendered_;
        }
        it = labels_.emplace(std::move(key), std::move(entry)).first;
    }
    it->second.lastFrame = frame_;
    out.texture = it->second.texture;
    out.size = size;
    if (!out.texture) return out;
    const float tw = static_cast<float>(out.texture->width()), th = static_cast<float>(out.texture->height());
    float x = box.x, y = box.y;
    if (style.alignH == TextAlignH::Center) x += (box.w - tw) * 0.5f;
    if (style.alignH == TextAlignH::Right) x += box.w - tw;
    if (style.alignV == TextAlignV::Middle) y += (box.h - th) * 0.5f;
    if (style.alignV == TextAlignV::Bottom) y += box.h - th;
    // Whole pixels keep a 1:1 draw sharp. Text larger than its box overflows by its alignment: 80
    // wide, centred in 50, starts 15 left of the box.
    out.rect = {std::round(x), std::round(y), tw, th};
    return out;
}

void TextRenderer::endFrame() {
    ++frame_;
    // The sweep runs every 30th frame, or at once when over budget. A label last used in frame 100
    // expires after frame 400 and goes in the sweep at 420.
    if (frame_ % 30 != 0 && labelBytes_ <= kBudgetBytes) return;
    auto drop = [this](auto it) {
        // The bytes must come off before the erase, which may free the texture; a caller still
        // holding the texture keeps it alive.
        if (it->second.texture) labelBytes_ -= it->second.texture->byteSize();
        return labels_.erase(it);
    };
    for (auto it = labels_.begin(); it != labels_.end();)
        it = it->second.lastFrame + kKeepFrames < frame_ ? drop(it) : std::next(it);
    // Still over budget: the least recently used labels go first, even ones used in this frame if
    // need be.
    while (labelBytes_ > kBudgetBytes && !labels_.empty()) {
        auto oldest = std::min_element(labels_.begin(), labels_.end(), [](const auto& a, const auto& b) {
            return a.second.lastFrame < b.second.lastFrame;
        });
        drop(oldest);
    }
    for (auto it = fitSizes_.begin(); it != fitSizes_.end();)
        it = it->second.second + kKeepFrames < frame_ ? fitSizes_.erase(it) : std::next(it);
}

}  // namespace eng
