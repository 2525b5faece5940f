// Draws sprites, textures, rectangles and text over SDL2's renderer.
//
// Targets: a window (accelerated with vsync, falling back to SDL's software renderer), or headless:
// SDL's software renderer into an offscreen surface of a given size, which needs no window and works
// under SDL_VIDEODRIVER=dummy (SDL need not even be initialised).
//
// Coordinates: every destination rectangle is in output (screen) pixels with the origin at the
// TOP-LEFT and y growing downwards; x, y of a Rect is its top-left corner. Positions and sizes are
// rounded to whole pixels. Source rectangles are texture pixels, y-up (see Texture.h).
//
// A frame: beginFrame(clear) → draw calls in back-to-front order → [capture()] → endFrame().
//
// Caching (why drawing stays cheap in the software renderer, where SDL's scaled, sliced and
// colour/alpha-modulated blits go through its slow generic blitter: 10-12 ns a pixel, against ~2.5
// for a plain blended 1:1 blit, and alpha modulation of a 1:1 blit is no cheaper):
//  - each Texture gets one GPU texture, keyed by Texture::id() and re-uploaded (only the changed
//    region when known) when Texture::version() changes;
//  - in the software renderer, a draw that scales, tints or nine-slices a texture and repeats
//    unchanged for 3 frames in a row (or 4 times within one frame, like a row of equal tiles) is
//    baked: the scaled, tinted, sliced result is kept as its own GPU texture and drawn 1:1 from then
//    on. When the texture changes in a small block only (a scratch stroke), just that part of the
//    result is rebuilt. A bake keeps no pixels it need not: a frame's transparent middle is left
//    out (the bake is the bands around it), a middle of one opaque colour is filled instead, and so,
//    headless, is a whole picture of one translucent colour (a dim). A picture of one colour with
//    varying alpha (a glow, rays, a particle, a label) is never baked: it composes from its alpha
//    at least as fast. Baking a new screen is spread over frames (kBakePixelsPerFrame). Baked
//    entries are dropped after kKeepFrames unused frames;
//  - a draw of that kind that is not baked (yet) - a fade, a tween of its size, a moving object whose
//    rounded size flickers - is composed for the frame: its visible part only, with the same
//    arithmetic as a bake (so a fading tile shows, at each alpha, exactly what that tile held at that
//    alpha shows). Headless it is blended straight onto the output as it is composed, with the
//    rounding of SDL's blitter (elsewhere it goes through one reused scratch texture). What is
//    costly in that is kept apart from what changes: the resampled pixels of each piece are kept by
//    size (the tint, alpha included, is applied while composing; dropped after 120 unused frames),
//    pieces that are one colour, or one row or column repeated, are filled instead of resampled, and
//    pictures of one colour are resampled by their alpha alone and blended from it sixteen pixels a
//    step. SDL's alpha modulation of a 1:1 blit is as slow as its scaled one, so the alpha is never
//    left to SDL. Transparent pieces (the middle of a frame) are left out of composing and of
//    drawing, baked or not. The one exception is the plain stretch of an opaque picture without tint
//    or slicing, which SDL does fast (nearest neighbour): it stays SDL's until baked;
//  - labels (drawText) are composed at every draw: never uploaded or baked;
//  - fully opaque pictures drawn without alpha are copied, not blended; headless, blended fills are
//    blended here with SDL's own arithmetic, four pixels at a time;
//  - entries of textures that died are released at the next sweep (every 30 frames).
// With an accelerated renderer none of that baking happens: the GPU scales and modulates for free.
//
// Memory: every cache has a budget, least recently used going first when it needs room, but never
// an entry drawn this frame or the last (a full budget composes the new draw instead of trading
// bakes frame after frame). Together they hold at most kCacheBudgetBytes (28 MB) beside the output
// itself: baked results 16 MB, uploads (the renderer's copy of a texture drawn 1:1, as of its last
// apply()) 4 MB, resampled pieces 4 MB (ComposeCache), labels 4 MB (TextRenderer). No label is kept
// twice; a texture drawn scaled or tinted is composed or baked from its own pixels, not uploaded.
//
// Main thread only. Renderer objects are not copyable.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextRenderer.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace eng {

namespace renderdetail {
class ComposeCache;
struct ComposeSink;
}

struct PixelSize {
    int width = 0, height = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

class Renderer {
public:
    enum class Target { Window, Headless };

    // Software renderer into an offscreen `width` x `height` surface. nullptr (reason in `*error`)
    // when the size is not positive or SDL refuses.
    static std::unique_ptr<Renderer> createHeadless(int width, int height, std::string* error = nullptr);
    // Renderer for a window the caller created (and keeps alive longer than the renderer): accelerated
    // with vsync, else software.
    static std::unique_ptr<Renderer> createForWindow(SDL_Window* window, std::string* error = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Target target() const { return target_; }
    bool isSoftware() const { return software_; }
    // The drawable size in pixels (in a high-DPI window, larger than the window's size in points).
    PixelSize outputSize() const;

    // Starts a frame filled with `clear` (the fill is skipped when the first draw covers the whole
    // output opaquely). Clears the clip.
    void beginFrame(Color clear);

    // The sprite's rectangle stretched over `dst`, colour and alpha multiplied by `tint`. With a
    // border and no material it is nine-sliced: corners keep their size times `borderScale` (screen
    // pixels per texture pixel; the UI passes its canvas scale). With `material`, the material's
    // output is drawn instead of the sprite's pixels (borders are not used then). `preserveAspect`
    // fits the sprite's aspect ratio inside `dst`, centred.
    void drawSprite(const Sprite& sprite, const Rect& dst, Color tint = Color::white(),
                    const Material* material = nullptr, bool preserveAspect = false, float borderScale = 1.f);
    // The whole texture, or its `src` region (texture pixels, y-up), stretched over `dst`.
    void drawTexture(const Texture& texture, const Rect& dst, Color tint = Color::white(),
                     ScaleFilter filter = ScaleFilter::Bilinear);
    void drawTexture(const Texture& texture, const PixelRect& src, const Rect& dst, Color tint = Color::white(),
                     ScaleFilter filter = ScaleFilter::Bilinear);
    // A rectangle of one colour, blended when its alpha is below 1.
    void fillRect(const Rect& dst, Color color);
    // `text` (UTF-8) laid out in `box` as `style` says (see TextRenderer): its glyphs, rendered once
    // for every colour, tinted by `style.color`. With `scale`, the label laid out in `box` is drawn
    // `scale` times as big, `box`'s top-left corner staying put: a text whose size is animated can
    // reuse the label of one size instead of rendering one for every frame's size. In the software
    // renderer labels are composed at every draw, never kept a second time (baked or uploaded).
    void drawText(std::string_view text, const TextStyle& style, const Rect& box, float scale = 1.f);

    // Limits drawing to `clip` (screen pixels) until changed; std::nullopt draws everywhere.
    void setClip(std::optional<Rect> clip);
    std::optional<Rect> clip() const { return clip_; }

    // Ends the frame: presents it in a window; headless, completes the drawing. Then housekeeping.
    void endFrame();

    // The pixels drawn so far this frame, as a texture of outputSize() (y-up like every texture, so
    // encodePng writes it the right way up). In a window only between beginFrame() and endFrame():
    // after presenting, the window's buffer holds nothing defined (refused, engine/core/Check.h).
    std::shared_ptr<Texture> capture();

    // Layout and label cache used by drawText (for measuring).
    TextRenderer& text() { return text_; }

    // Counters of the last completed frame, for tests and benchmarks.
    struct Stats {
        int draws = 0;          // sprite, texture and text draws that reached SDL
        int bakedDraws = 0;     // drawn 1:1 from a baked entry
        int modulatedDraws = 0; // drawn with SDL colour/alpha modulation
        int composedDraws = 0;  // composed for this frame and drawn 1:1 (not baked, not modulated by SDL)
        int bakes = 0;          // baked entries made
        int refreshes = 0;      // baked entries updated in place after a small change of their texture
        int uploads = 0;        // textures (re)uploaded
        int gpuTextures = 0;    // live GPU textures of Texture objects
        size_t uploadBytes = 0;
        int bakedEntries = 0;
        size_t bakedBytes = 0;
        size_t resampledBytes = 0;  // resampled pieces kept for composing
        size_t labelBytes = 0;      // rendered labels kept
    };
    const Stats& stats() const { return lastStats_; }
    // Baking and composing are on by default in the software renderer; off draws everything through
    // SDL's own scaling and modulation (the plain path, for comparison).
    void setBaking(bool on) { bakingAllowed_ = on; }
    // Drops every cached GPU texture (they are rebuilt on use).
    void releaseCaches();

    static constexpr size_t kBakeBudgetBytes = size_t{16} << 20;
    static constexpr size_t kUploadBudgetBytes = size_t{4} << 20;
    static constexpr size_t kCacheBudgetBytes = size_t{28} << 20;  // with ComposeCache's and TextRenderer's
    static constexpr int kKeepFrames = 240;
    // A draw larger than this (result bytes) is composed for every frame rather than baked: one
    // picture over the whole of a 1080x1920 output still bakes.
    static constexpr size_t kLargestBakeBytes = size_t{9} << 20;
    // Baking work per frame, in result pixels (at least one bake always proceeds).
    static constexpr size_t kBakePixelsPerFrame = size_t{1} << 20;

private:
    struct Upload;
    struct BakeKey;
    struct BakeKeyHash {
        size_t operator()(const BakeKey& k) const;
    };
    struct Baked;
    struct Candidate;
    struct Draw;
    struct Scratch;
    struct Composed;
    struct Piece;

    Renderer();
    bool init(std::string* error);
    Upload* upload(const Texture& texture);
    void drawPrepared(const Draw& draw);
    bool drawBaked(const Draw& draw);
    bool refreshBaked(const Draw& draw, Baked& baked);
    bool drawComposed(const Draw& draw);
    // Hands the `win` part (result pixels, top-left origin) of the draw's scaled, sliced, tinted
    // result to `out` as ARGB8888 rows. The largest transparent piece of a sliced draw may be left out
    // (Composed::hole says which). With `keepPieces`, resampled pieces are kept for the next frames (a
    // draw composed frame after frame); a bake only uses those already kept.
    Composed compose(const Draw& draw, const SDL_Rect& win, renderdetail::ComposeSink& out, bool keepPieces);
    // The pieces of the draw's result inside `win` (one, or up to nine when sliced) with their kinds,
    // the transparent piece compose() leaves out (`hole`, -1 for none), and whether the pieces cover
    // the whole window.
    void plan(const Draw& draw, const SDL_Rect& win, std::array<Piece, 9>& pieces, int& n, int& hole, bool& full);
    // What a bake of a sliced draw need not hold (result pixels; w 0 when none): the transparent
    // piece compose() leaves out, or else the largest piece of one opaque colour (`solidValue`, ARGB
    // as composed), which is drawn as a fill.
    struct Gaps;
    Gaps gapsOf(const Draw& draw);
    // `src` of `tex` drawn 1:1 at `dst`, without the `hole` (relative to `src`).
    void blitAround(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& hole);
    void drawDirect(const Draw& draw);
    void flushClear(bool coveredOpaque);
    bool visible(const Rect& dst) const;
    void sweep();

    Target target_ = Target::Headless;
    bool software_ = true;
    bool bakingAllowed_ = true;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    void* surfacePixels_ = nullptr;  // the headless surface's memory, ours
    SDL_Renderer* renderer_ = nullptr;
    std::optional<Rect> clip_;
    bool clearPending_ = false;
    bool inFrame_ = false;  // between beginFrame and endFrame
    Color clearColor_;
    uint64_t frame_ = 1;
    Stats stats_, lastStats_;
    std::unordered_map<uint64_t, std::unique_ptr<Upload>> uploads_;
    size_t uploadBytes_ = 0;
    std::unique_ptr<std::unordered_map<BakeKey, Baked, BakeKeyHash>> baked_;
    std::unique_ptr<std::unordered_map<BakeKey, Candidate, BakeKeyHash>> candidates_;
    size_t bakedBytes_ = 0;
    size_t bakedPixelsThisFrame_ = 0;
    std::unique_ptr<renderdetail::ComposeCache> composer_;
    std::unique_ptr<Scratch> scratch_;
    std::vector<uint8_t> composeBuffer_;
    std::vector<uint32_t> blendLine_;  // a result row on its way onto the headless output
    TextRenderer text_;
};

}  // namespace eng
