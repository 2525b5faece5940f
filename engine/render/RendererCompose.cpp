// Results composed for one frame, and what keeps composing cheap (see Renderer.h): region kinds, so
// that one-colour and repeated pieces are filled instead of resampled, and resampled pieces kept by
// size, so that a fade or a colour change costs one pass of table look-ups.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/Renderer.h"
#include "engine/render/RendererParts.h"

namespace eng {

using namespace renderdetail;

namespace {
constexpr size_t kComposeBufferKeepBytes = size_t{4} << 20;
}

namespace renderdetail {

uint32_t convertRow(const uint8_t* src, int w, uint32_t* dst, const TintTable& tint) {
    uint32_t alphaAnd = 0xFF000000u;
    for (int x = 0; x < w; ++x, src += 4) {
        const uint32_t v = tint(src);
        alphaAnd &= v;
        dst[x] = v;
    }
    return alphaAnd >> 24;
}

ComposeCache::Region classifyRegion(const Texture& texture, const PixelRect& r) {
    ComposeCache::Region out;
    if (r.empty()) return out;
    const size_t stride = static_cast<size_t>(texture.width()) * 4;
    const uint8_t* base = texture.data() + r.y * stride + static_cast<size_t>(r.x) * 4;
    bool transparent = true, rows = true, columns = true, oneColour = true;
    const uint8_t* colour = nullptr;  // the first pixel that is not transparent
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* line = base + y * stride;
        for (int x = 0; x < r.w; ++x) {
            const uint8_t* p = line + x * 4;
            transparent = transparent && p[3] == 0;
            rows = rows && std::memcmp(p, line, 4) == 0;
            columns = columns && std::memcmp(p, base + x * 4, 4) == 0;
            if (p[3] != 0) {
                if (!colour) colour = p;
                oneColour = oneColour && std::memcmp(p, colour, 3) == 0;
            }
        }
        if (!transparent && !rows && !columns && !oneColour) return out;
    }
    if (transparent) {
        out.kind = RegionKind::Transparent;
    } else if (rows && columns) {
        out.kind = RegionKind::Uniform;
        std::memcpy(out.value, base, 4);
    } else if (rows || columns) {
        out.kind = rows ? RegionKind::Rows : RegionKind::Columns;
    } else {
        out.kind = RegionKind::OneColour;
        std::memcpy(out.value, colour, 3);
        out.value[3] = 255;
    }
    return out;
}

namespace {
// One pixel of blendRow.
inline uint32_t blendPixel(uint32_t p, uint32_t q) {
    const uint32_t a = p >> 24;
    if (a == 0) return q;
    if (a == 255) return p;
    const uint32_t ia = 255 - a;
    const uint32_t rb = ((((p & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) + ((((q & 0xFF00FFu) * ia) >> 8) & 0xFF00FFu);
    const uint32_t g = ((((p & 0xFF00u) * a) >> 8) & 0xFF00u) + ((((q & 0xFF00u) * ia) >> 8) & 0xFF00u);
    const uint32_t al = ((255 * a) >> 8) + (((q >> 24) * ia) >> 8);
    return (al << 24) | rb | g;
}

#if defined(__SSE2__)
// Four pixels at once in 16-bit lanes (every product fits: 255 * 255 < 65536).
inline __m128i blend4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128(), alphas = _mm_set1_epi32(int(0xFF000000u)), c255 = _mm_set1_epi16(255);
    const __m128i sa = _mm_and_si128(s, alphas);
    const __m128i a32 = _mm_srli_epi32(s, 24);
    const __m128i a16 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
    const __m128i aLo = _mm_unpacklo_epi32(a16, a16), aHi = _mm_unpackhi_epi32(a16, a16);
    const __m128i s255 = _mm_or_si128(s, alphas);  // the alpha channel blends as if the source's were 255
    const __m128i sLo = _mm_unpacklo_epi8(s255, zero), sHi = _mm_unpackhi_epi8(s255, zero);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    const __m128i rLo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sLo, aLo), 8),
                                      _mm_srli_epi16(_mm_mullo_epi16(dLo, _mm_sub_epi16(c255, aLo)), 8));
    const __m128i rHi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sHi, aHi), 8),
                                      _mm_srli_epi16(_mm_mullo_epi16(dHi, _mm_sub_epi16(c255, aHi)), 8));
    __m128i r = _mm_packus_epi16(rLo, rHi);
    const __m128i full = _mm_cmpeq_epi32(sa, alphas), none = _mm_cmpeq_epi32(sa, zero);
    r = _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, r));
    return _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, r));
}
#endif
}  // namespace

void blendRow(uint32_t* dst, const uint32_t* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alphas = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i sa = _mm_and_si128(s, alphas);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;  // nothing to add
        auto* out = reinterpret_cast<__m128i*>(dst + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphas)) == 0xFFFF) {
            _mm_storeu_si128(out, s);
            continue;
        }
        _mm_storeu_si128(out, blend4(s, _mm_loadu_si128(out)));
    }
#endif
    for (; i < n; ++i) dst[i] = blendPixel(src[i], dst[i]);
}

namespace {
#if defined(__x86_64__) || defined(__i386__)
// blendFill's loop, eight pixels a step, on processors with AVX2. Returns how many pixels it did.
__attribute__((target("avx2"))) int blendFillAvx2(uint32_t* dst, uint32_t add, uint32_t ia, int n) {
    const __m256i zero = _mm256_setzero_si256(), inv = _mm256_set1_epi16(int16_t(ia)), plus = _mm256_set1_epi32(int(add));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* out = reinterpret_cast<__m256i*>(dst + i);
        const __m256i d = _mm256_loadu_si256(out);
        // Unpacking and packing both stay within each 128-bit half, so the pixels keep their places.
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inv), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inv), 8);
        _mm256_storeu_si256(out, _mm256_add_epi8(_mm256_packus_epi16(lo, hi), plus));
    }
    return i;
}
const bool kFillAvx2 = __builtin_cpu_supports("avx2");
#endif
}  // namespace

void blendFill(uint32_t* dst, uint32_t p, int n) {
    const uint32_t a = p >> 24;
    if (a == 0) return;
    if (a == 255) {
        std::fill_n(dst, n, p);
        return;
    }
    // blendPixel with the source fixed: each channel is (s * a >> 8) + (d * (255 - a) >> 8), the
    // alpha's source term that of 255. The source terms are worked out once; the two terms of a
    // channel add up to at most 254, so they add byte by byte without carries.
    const uint32_t ia = 255 - a;
    const uint32_t add = ((255 * a) >> 8) << 24 | ((((p >> 16) & 255) * a) >> 8) << 16 |
                         ((((p >> 8) & 255) * a) >> 8) << 8 | (((p & 255) * a) >> 8);
    int i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (kFillAvx2) i = blendFillAvx2(dst, add, ia, n);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), inv = _mm_set1_epi16(int16_t(ia)), plus = _mm_set1_epi32(int(add));
    for (; i + 4 <= n; i += 4) {
        auto* out = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(out);
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv), 8);
        _mm_storeu_si128(out, _mm_add_epi8(_mm_packus_epi16(lo, hi), plus));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t q = dst[i];
        dst[i] = add + (((q >> 24) * ia) >> 8 << 24 | (((q >> 16) & 255) * ia) >> 8 << 16 |
                        (((q >> 8) & 255) * ia) >> 8 << 8 | ((q & 255) * ia) >> 8);
    }
}

void fillBlended(uint32_t* dst, Rgba8 c, int n) {
    // Per channel (255 - a) * d / 255 + c * a / 255, alpha (255 - a) * da / 255 + a: SDL's blended fill.
    const uint32_t a = c.a, ia = 255 - a;
    const uint32_t add = (a << 24) | ((c.r * a / 255) << 16) | ((c.g * a / 255) << 8) | (c.b * a / 255);
    int i = 0;
#if defined(__SSE2__)
    // x / 255 for x below 65535 is (x + 1 + (x >> 8)) >> 8, in 16-bit lanes.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), inv = _mm_set1_epi16(int16_t(ia));
    const __m128i plus = _mm_set1_epi32(int(add));
    auto div255 = [&](__m128i x) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8); };
    for (; i + 4 <= n; i += 4) {
        auto* out = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_loadu_si128(out);
        const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv));
        const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv));
        _mm_storeu_si128(out, _mm_add_epi8(_mm_packus_epi16(lo, hi), plus));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t q = dst[i];
        const uint32_t k = ((ia * (q >> 24) / 255) << 24) | ((ia * ((q >> 16) & 255) / 255) << 16) |
                           ((ia * ((q >> 8) & 255) / 255) << 8) | (ia * (q & 255) / 255);
        dst[i] = k + add;
    }
}

namespace {
// (a * t + 127) / 255, as a TintTable rounds; the division is exact this way below 65535.
inline uint32_t tintedAlpha(uint32_t a, uint32_t t) {
    const uint32_t m = a * t + 127;
    return (m + 1 + (m >> 8)) >> 8;
}
}  // namespace

bool ComposeSink::oneColour(int x, int y, int n, const uint8_t* alpha, uint32_t rgb, uint32_t tintAlpha) {
    uint32_t* out = row(x, y, n);
    uint32_t all = 0xFF;
    for (int i = 0; i < n; ++i) {
        const uint32_t a = alpha[i];
        all &= a;
        out[i] = a ? tintedAlpha(a, tintAlpha) << 24 | rgb : 0;
    }
    put(x, y, n);
    return all == 0xFF && tintAlpha == 255;
}

namespace {
#if defined(__x86_64__) || defined(__i386__)
// The same as the loop of BlendSink::oneColour below, sixteen pixels a step, on processors with AVX2.
// Returns how many pixels it did; `all` gets the AND of their alphas.
__attribute__((target("avx2"))) int oneColourAvx2(uint32_t* dst, const uint8_t* alpha, int n, uint32_t rgb,
                                                  uint32_t tintAlpha, uint32_t& all) {
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi16(1), c127 = _mm256_set1_epi16(127);
    const __m256i c255 = _mm256_set1_epi16(255), t = _mm256_set1_epi16(int16_t(tintAlpha));
    const __m256i colour = _mm256_cvtepu8_epi16(_mm_set1_epi32(int(rgb | 0xFF000000u)));  // 4 pixels, 16-bit lanes
    // Each pixel's alpha into its four channel lanes: bytes of pixels 0-1 | 2-3, and 4-5 | 6-7.
    const __m256i spread[2] = {
        _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 6, 7, 6, 7, 6, 7),
        _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 10, 11, 10, 11, 10, 11, 10, 11, 12, 13, 12, 13, 12, 13, 12, 13, 14, 15,
                         14, 15, 14, 15, 14, 15)};
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i));
        __m128i m8 = _mm_and_si128(a16, _mm_srli_si128(a16, 8));
        m8 = _mm_and_si128(m8, _mm_srli_si128(m8, 4));
        m8 = _mm_and_si128(m8, _mm_srli_si128(m8, 2));
        m8 = _mm_and_si128(m8, _mm_srli_si128(m8, 1));
        all &= uint32_t(_mm_cvtsi128_si32(m8)) & 0xFF;
        if (_mm_testz_si128(a16, a16)) continue;  // between the rays: nothing to add
        const __m256i a = _mm256_cvtepu8_epi16(a16);
        const __m256i m = _mm256_add_epi16(_mm256_mullo_epi16(a, t), c127);
        const __m256i at = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(m, one), _mm256_srli_epi16(m, 8)), 8);
        for (int quarter = 0; quarter < 4; ++quarter) {
            // Alphas of pixels 4q .. 4q+3, in both halves of the register for the byte shuffle.
            const __m128i part = quarter < 2 ? _mm256_castsi256_si128(at) : _mm256_extracti128_si256(at, 1);
            const __m256i both = _mm256_broadcastsi128_si256(part);
            const __m256i w = _mm256_shuffle_epi8(both, spread[quarter & 1]);
            auto* out = reinterpret_cast<__m128i*>(dst + i + quarter * 4);
            const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(out));
            __m256i r = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(colour, w), 8),
                                         _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(c255, w)), 8));
            const __m256i full = _mm256_cmpeq_epi16(w, c255), none = _mm256_cmpeq_epi16(w, zero);
            r = _mm256_blendv_epi8(r, colour, full);
            r = _mm256_blendv_epi8(r, d, none);
            const __m256i packed = _mm256_packus_epi16(r, zero);  // pixels 0-1 | 2-3 in each half's low 8 bytes
            _mm_storeu_si128(out, _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
        }
    }
    return i;
}
const bool kAvx2 = __builtin_cpu_supports("avx2");
#endif
}  // namespace

bool BlendSink::oneColour(int x, int y, int n, const uint8_t* alpha, uint32_t rgb, uint32_t tintAlpha) {
    uint32_t* dst = target(x, y);
    uint32_t all = 0xFF;
    int i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (kAvx2) i = oneColourAvx2(dst, alpha, n, rgb, tintAlpha, all);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), c127 = _mm_set1_epi16(127);
    const __m128i c255 = _mm_set1_epi16(255), t = _mm_set1_epi16(int16_t(tintAlpha));
    // The colour with an alpha of 255, in 16-bit lanes, two pixels a register.
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(int(rgb | 0xFF000000u)), zero);
    for (; i + 8 <= n; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, alpha + i, 8);
        uint64_t both = eight & (eight >> 32);
        both &= both >> 16;
        both &= both >> 8;
        all &= uint32_t(both) & 0xFF;
        if (eight == 0) continue;  // between the rays: nothing to add
        const __m128i a8 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(eight)), zero);
        const __m128i m = _mm_add_epi16(_mm_mullo_epi16(a8, t), c127);
        __m128i at = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(m, one), _mm_srli_epi16(m, 8)), 8);
        // A transparent pixel stays transparent whatever the rounding above gives.
        at = _mm_andnot_si128(_mm_cmpeq_epi16(a8, zero), at);
        for (int half = 0; half < 2; ++half) {
            const __m128i a4 = half ? _mm_unpackhi_epi16(at, at) : _mm_unpacklo_epi16(at, at);  // a0 a0 a1 a1 ..
            for (int pair = 0; pair < 2; ++pair) {
                auto* out = reinterpret_cast<__m128i*>(dst + i + half * 4 + pair * 2);
                const __m128i a = pair ? _mm_unpackhi_epi32(a4, a4) : _mm_unpacklo_epi32(a4, a4);  // 4 lanes each
                const __m128i d64 = _mm_loadl_epi64(out);
                const __m128i d = _mm_unpacklo_epi8(d64, zero);
                __m128i r = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(colour, a), 8),
                                          _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(c255, a)), 8));
                // 255 takes the colour itself, 0 keeps what is there, as blending an ARGB pixel does.
                const __m128i full = _mm_cmpeq_epi16(a, c255), none = _mm_cmpeq_epi16(a, zero);
                r = _mm_or_si128(_mm_and_si128(full, colour), _mm_andnot_si128(full, r));
                r = _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, r));
                _mm_storel_epi64(out, _mm_packus_epi16(r, zero));
            }
        }
    }
#endif
    for (; i < n; ++i) {
        const uint32_t a = alpha[i];
        all &= a;
        if (a) dst[i] = blendPixel(tintedAlpha(a, tintAlpha) << 24 | rgb, dst[i]);
    }
    return all == 0xFF && tintAlpha == 255;
}

size_t ComposeCache::KeyHash::operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(k.textureId);
    mix((uint64_t(uint32_t(k.x)) << 32) | uint32_t(k.y));
    mix((uint64_t(uint32_t(k.w)) << 32) | uint32_t(k.h));
    mix((uint64_t(uint32_t(k.dw)) << 32) | uint32_t(k.dh));
    mix(uint32_t(k.filter));
    return static_cast<size_t>(h);
}

ComposeCache::Region ComposeCache::classify(const Texture& texture, const PixelRect& region, uint64_t frame) {
    std::weak_ptr<const Texture> owner = texture.weak_from_this();
    // Not shared: nothing can be kept for it, and looking at every pixel each frame costs more than a
    // plain resample saves.
    if (owner.expired()) return {};
    RegionEntry& e = regions_[Key{texture.id(), region.x, region.y, region.w, region.h}];
    if (e.version != texture.version()) {
        e.region = classifyRegion(texture, region);
        e.version = texture.version();
        e.owner = std::move(owner);
    }
    e.lastFrame = frame;
    return e.region;
}

const uint8_t* ComposeCache::keep(std::unordered_map<Key, ResampledEntry, KeyHash>& map, const Texture& texture,
                                  const PixelRect& region, int w, int h, ScaleFilter filter, uint64_t frame, bool make,
                                  size_t bytesPerPixel) {
    const size_t bytes = static_cast<size_t>(w) * h * bytesPerPixel;
    if (bytes > kResampledBudgetBytes / 4) return nullptr;
    std::weak_ptr<const Texture> owner = texture.weak_from_this();
    if (owner.expired()) return nullptr;
    const Key key{texture.id(), region.x, region.y, region.w, region.h, w, h, static_cast<int>(filter)};
    if (!make) {
        auto kept = map.find(key);
        if (kept == map.end() || kept->second.version != texture.version()) return nullptr;
        kept->second.lastFrame = frame;
        return kept->second.pixels.data();
    }
    auto [it, fresh] = map.try_emplace(key);
    ResampledEntry& e = it->second;
    if (fresh) {
        e.pixels.resize(bytes);
        e.owner = std::move(owner);
        resampledBytes_ += bytes;
    }
    if (fresh || e.version != texture.version()) {
        const size_t stride = static_cast<size_t>(texture.width()) * 4;
        const uint8_t* src = texture.data() + region.y * stride + static_cast<size_t>(region.x) * 4;
        if (bytesPerPixel == 4)
            resampleRgba(src, region.w, region.h, stride, e.pixels.data(), w, h, static_cast<size_t>(w) * 4, filter);
        else
            resampleAlpha(src, region.w, region.h, stride, e.pixels.data(), w, h, static_cast<size_t>(w), filter);
        e.version = texture.version();
    }
    e.lastFrame = frame;
    trim(map, key);
    return e.pixels.data();
}

void ComposeCache::trim(const std::unordered_map<Key, ResampledEntry, KeyHash>& justUsed, const Key& keep) {
    // Within budget, least recently used first (never the one just asked for).
    while (resampledBytes_ > kResampledBudgetBytes) {
        std::unordered_map<Key, ResampledEntry, KeyHash>* from = nullptr;
        std::unordered_map<Key, ResampledEntry, KeyHash>::iterator oldest;
        for (auto* map : {&resampled_, &alpha_})
            for (auto o = map->begin(); o != map->end(); ++o) {
                if (map == &justUsed && o->first == keep) continue;
                if (!from || o->second.lastFrame < oldest->second.lastFrame) {
                    from = map;
                    oldest = o;
                }
            }
        if (!from) return;
        resampledBytes_ -= oldest->second.pixels.size();
        from->erase(oldest);
    }
}

const uint8_t* ComposeCache::resampled(const Texture& texture, const PixelRect& region, int w, int h,
                                       ScaleFilter filter, uint64_t frame, bool make) {
    return keep(resampled_, texture, region, w, h, filter, frame, make, 4);
}

const uint8_t* ComposeCache::resampledAlpha(const Texture& texture, const PixelRect& region, int w, int h,
                                            ScaleFilter filter, uint64_t frame, bool make) {
    return keep(alpha_, texture, region, w, h, filter, frame, make, 1);
}

bool ComposeCache::opaque(const Texture& texture, uint64_t frame) {
    auto scan = [&] {
        const uint8_t* p = texture.data();
        uint8_t all = 255;
        for (size_t i = 3, n = texture.byteSize(); i < n; i += 4) all &= p[i];
        return all == 255;
    };
    std::weak_ptr<const Texture> owner = texture.weak_from_this();
    if (owner.expired()) return scan();
    RegionEntry& e = opacity_[texture.id()];
    if (e.version != texture.version() || e.owner.expired()) {
        e.region.value[3] = scan() ? 1 : 0;
        e.version = texture.version();
        e.owner = std::move(owner);
    }
    e.lastFrame = frame;
    return e.region.value[3] == 1;
}

void ComposeCache::sweep(uint64_t frame, uint64_t keepFrames) {
    for (auto it = opacity_.begin(); it != opacity_.end();)
        it = it->second.owner.expired() || it->second.lastFrame + keepFrames < frame ? opacity_.erase(it) : std::next(it);
    for (auto it = regions_.begin(); it != regions_.end();)
        it = it->second.owner.expired() || it->second.lastFrame + keepFrames < frame ? regions_.erase(it)
                                                                                    : std::next(it);
    // Resampled pieces serve draws that change from frame to frame; a draw that holds still is baked,
    // so they need not live long.
    const uint64_t keepResampled = std::min<uint64_t>(keepFrames, 120);
    for (auto* map : {&resampled_, &alpha_})
        for (auto it = map->begin(); it != map->end();) {
            const bool dead = it->second.owner.expired() || it->second.lastFrame + keepResampled < frame;
            if (dead) resampledBytes_ -= it->second.pixels.size();
            it = dead ? map->erase(it) : std::next(it);
        }
}

void ComposeCache::clear() {
    regions_.clear();
    opacity_.clear();
    resampled_.clear();
    alpha_.clear();
    resampledBytes_ = 0;
}

}  // namespace renderdetail

// The pieces of the draw's result inside `win` (one, or up to nine when sliced), their kinds, the
// transparent piece left out (`hole`, -1 for none), and whether the pieces cover the whole window.
void Renderer::plan(const Draw& d, const SDL_Rect& win, std::array<Piece, 9>& pieces, int& n, int& hole, bool& full) {
    const int dw = d.dst.w, dh = d.dst.h;
    n = 0;
    auto add = [&](const PixelRect& s, const SDL_Rect& q) {
        Piece p{s, q, {}, {}};
        if (SDL_IntersectRect(&q, &win, &p.vis)) pieces[n++] = p;
    };
    if (d.sliced) {
        std::array<SliceQuad, 9> quads;
        const int m = nineSlice(d.spriteRect, d.border, Rect{0, 0, float(dw), float(dh)}, d.borderScale, quads);
        const SDL_Rect inside{0, 0, dw, dh};
        for (int i = 0; i < m; ++i) {
            const PixelRect s = toPixels(quads[i].src).intersected(d.texture->bounds());
            const SDL_Rect q = toScreen(quads[i].dst);
            SDL_Rect r;
            // A piece that does not lie wholly inside the result is left out (rounding at tiny sizes).
            if (s.empty() || !SDL_IntersectRect(&q, &inside, &r) || r.w != q.w || r.h != q.h) continue;
            add(s, q);
        }
    } else {
        add(d.src, SDL_Rect{0, 0, dw, dh});
    }
    // The pieces tile the result, so they cover the window unless some were left out.
    int64_t covered = 0;
    for (int i = 0; i < n; ++i) covered += int64_t{pieces[i].vis.w} * pieces[i].vis.h;
    full = covered == int64_t{win.w} * win.h;
    for (int i = 0; i < n; ++i) pieces[i].region = composer_->classify(*d.texture, pieces[i].src, frame_);
    hole = -1;
    if (d.sliced) {
        // Only a hole worth the extra blits: the middle of a frame, not a sliver.
        int64_t best = int64_t{win.w} * win.h / 16;
        for (int i = 0; i < n; ++i) {
            const int64_t area = int64_t{pieces[i].vis.w} * pieces[i].vis.h;
            if (pieces[i].region.kind == RegionKind::Transparent && area > best) {
                best = area;
                hole = i;
            }
        }
    }
}

Renderer::Gaps Renderer::gapsOf(const Draw& d) {
    std::array<Piece, 9> pieces;
    int n = 0, hole = -1;
    bool full = false;
    const SDL_Rect all{0, 0, d.dst.w, d.dst.h};
    plan(d, all, pieces, n, hole, full);
    Gaps g;
    if (hole >= 0) {
        g.hole = pieces[hole].vis;
        return g;
    }
    if (!full) return g;
    // A panel's or a button's middle, or a whole picture of one colour (a dim): a fill of its own.
    // An opaque one SDL fills with the very pixels. A translucent one only when it is the whole
    // draw, and headless, where it is blended with SDL's rounding: SDL's own blitter rounds a few
    // pixels of a texture the other way depending on where its rows lie in memory, so a translucent
    // middle filled beside edges SDL blends could show a seam one or two levels deep.
    const bool translucentToo = !d.sliced && surface_ && surface_->format->format == SDL_PIXELFORMAT_ARGB8888;
    const TintTable tint(d.tint);
    int64_t best = d.sliced ? int64_t{all.w} * all.h / 16 : 0;
    for (int i = 0; i < n; ++i) {
        if (pieces[i].region.kind != RegionKind::Uniform) continue;
        const uint32_t value = tint(pieces[i].region.value);
        const int64_t area = int64_t{pieces[i].vis.w} * pieces[i].vis.h;
        if (((value >> 24) == 255 || (translucentToo && (value >> 24) != 0)) && area > best) {
            best = area;
            g.solid = pieces[i].vis;
            g.solidValue = value;
        }
    }
    return g;
}

Renderer::Composed Renderer::compose(const Draw& d, const SDL_Rect& win, renderdetail::ComposeSink& out, bool keepPieces) {
    std::array<Piece, 9> pieces;
    int n = 0, hole = -1;
    bool full = false;
    plan(d, win, pieces, n, hole, full);

    // A row of the result handed to the sink, written and put back.
    auto rowOut = [&](int x, int y, int w, auto&& write) {
        uint32_t* row = out.row(x, y, w);
        const uint32_t alpha = write(row);
        out.put(x, y, w);
        return alpha;
    };

    if (!full) out.fill(win, 0);

    const TintTable tint(d.tint);
    const Texture& texture = *d.texture;
    const size_t stride = static_cast<size_t>(texture.width()) * 4;
    uint32_t alphaAnd = full ? 0xFF : 0;
    std::vector<uint8_t>& temp = composeBuffer_;
    for (int i = 0; i < n; ++i) {
        if (i == hole) continue;
        const Piece& p = pieces[i];
        const SDL_Rect& q = p.dst;
        const SDL_Rect& v = p.vis;
        const uint8_t* src = texture.data() + p.src.y * stride + static_cast<size_t>(p.src.x) * 4;
        const bool scaled = p.src.w != q.w || p.src.h != q.h;
        // A repeated row or column is resampled once, as a one pixel wide (high) picture: interpolating
        // or box-averaging equal pixels gives back that pixel, to the same rounding.
        switch (p.region.kind) {
            case RegionKind::Transparent:
                out.fill(v, 0);
                alphaAnd = 0;
                break;
            case RegionKind::Uniform: {
                const uint32_t value = tint(p.region.value);
                out.fill(v, value);
                alphaAnd &= value >> 24;
                break;
            }
            case RegionKind::Rows: {
                temp.resize(static_cast<size_t>(q.h) * 4);
                resampleRgba(src, 1, p.src.h, stride, temp.data(), 1, q.h, 4, d.filter);
                for (int y = v.y; y < v.y + v.h; ++y) {
                    // Result rows run top down, resampled ones bottom up.
                    const uint32_t value = tint(&temp[static_cast<size_t>(q.h - 1 - (y - q.y)) * 4]);
                    alphaAnd &= value >> 24;
                    out.fill(SDL_Rect{v.x, y, v.w, 1}, value);
                }
                break;
            }
            case RegionKind::Columns: {
                temp.resize(static_cast<size_t>(q.w) * 4 + static_cast<size_t>(v.w) * 4);
                resampleRgba(src, p.src.w, 1, stride, temp.data(), q.w, 1, static_cast<size_t>(q.w) * 4, d.filter);
                auto* line = reinterpret_cast<uint32_t*>(temp.data() + static_cast<size_t>(q.w) * 4);
                alphaAnd &= convertRow(&temp[static_cast<size_t>(v.x - q.x) * 4], v.w, line, tint);
                for (int y = v.y; y < v.y + v.h; ++y)
                    rowOut(v.x, y, v.w, [&](uint32_t* row) {
                        std::memcpy(row, line, static_cast<size_t>(v.w) * 4);
                        return 0u;
                    });
                break;
            }
            case RegionKind::OneColour:
                if (scaled) {
                    // Only the alpha differs from pixel to pixel: a quarter of the pixels to resample.
                    const uint8_t* base = nullptr;
                    size_t bstride = 0;
                    int ox = 0, oy = 0;
                    if (const uint8_t* kept = composer_->resampledAlpha(texture, p.src, q.w, q.h, d.filter, frame_, keepPieces)) {
                        base = kept;
                        bstride = static_cast<size_t>(q.w);
                    } else {
                        ox = v.x - q.x;
                        oy = q.h - (v.y - q.y) - v.h;
                        bstride = static_cast<size_t>(v.w);
                        temp.resize(bstride * v.h);
                        if (!resampleAlphaWindow(src, p.src.w, p.src.h, stride, q.w, q.h, PixelRect{ox, oy, v.w, v.h},
                                                 temp.data(), bstride, d.filter)) {
                            ox = oy = 0;
                            bstride = static_cast<size_t>(q.w);
                            temp.resize(bstride * q.h);
                            resampleAlpha(src, p.src.w, p.src.h, stride, temp.data(), q.w, q.h, bstride, d.filter);
                        }
                        base = temp.data();
                    }
                    // What the tint makes of the colour at each alpha (a transparent pixel stays 0, as a
                    // resample of the whole pixels gives).
                    const uint32_t rgb = tint.r[p.region.value[0]] | tint.g[p.region.value[1]] | tint.b[p.region.value[2]];
                    const uint32_t tintAlpha = d.tint.a;
                    for (int y = v.y; y < v.y + v.h; ++y) {
                        const int ly = q.h - 1 - (y - q.y);
                        const uint8_t* as = base + static_cast<size_t>(ly - oy) * bstride + static_cast<size_t>(v.x - q.x - ox);
                        alphaAnd &= out.oneColour(v.x, y, v.w, as, rgb, tintAlpha) ? 0xFFu : 0u;
                    }
                    break;
                }
                {
                    // 1:1 (a label): the alphas straight from the texture's pixels.
                    const uint32_t rgb = tint.r[p.region.value[0]] | tint.g[p.region.value[1]] | tint.b[p.region.value[2]];
                    temp.resize(static_cast<size_t>(v.w));
                    for (int y = v.y; y < v.y + v.h; ++y) {
                        const int ly = q.h - 1 - (y - q.y);
                        const uint8_t* row = src + static_cast<size_t>(ly) * stride + static_cast<size_t>(v.x - q.x) * 4 + 3;
                        for (int x = 0; x < v.w; ++x) temp[x] = row[x * 4];
                        alphaAnd &= out.oneColour(v.x, y, v.w, temp.data(), rgb, d.tint.a) ? 0xFFu : 0u;
                    }
                    break;
                }
            case RegionKind::General: {
                // The piece's pixels, bottom row first: (lx, ly) of the piece is at
                // base + (ly - oy) * bstride + (lx - ox) * 4.
                const uint8_t* base = src;
                size_t bstride = stride;
                int ox = 0, oy = 0;
                if (scaled) {
                    if (const uint8_t* kept = composer_->resampled(texture, p.src, q.w, q.h, d.filter, frame_, keepPieces)) {
                        base = kept;
                        bstride = static_cast<size_t>(q.w) * 4;
                    } else {
                        // Not kept: resample just the part written.
                        ox = v.x - q.x;
                        oy = q.h - (v.y - q.y) - v.h;
                        bstride = static_cast<size_t>(v.w) * 4;
                        temp.resize(bstride * v.h);
                        if (!resampleRgbaWindow(src, p.src.w, p.src.h, stride, q.w, q.h, PixelRect{ox, oy, v.w, v.h},
                                                temp.data(), bstride, d.filter)) {
                            ox = oy = 0;
                            bstride = static_cast<size_t>(q.w) * 4;
                            temp.resize(bstride * q.h);
                            resampleRgba(src, p.src.w, p.src.h, stride, temp.data(), q.w, q.h, bstride, d.filter);
                        }
                        base = temp.data();
                    }
                }
                for (int y = v.y; y < v.y + v.h; ++y) {
                    const int ly = q.h - 1 - (y - q.y);
                    const uint8_t* row = base + static_cast<size_t>(ly - oy) * bstride + static_cast<size_t>(v.x - q.x - ox) * 4;
                    alphaAnd &= rowOut(v.x, y, v.w, [&](uint32_t* dst) { return convertRow(row, v.w, dst, tint); });
                }
                break;
            }
        }
    }
    // A one-off giant resample (a texture that cannot be kept, shrunk a lot) should not stay resident.
    if (temp.capacity() > kComposeBufferKeepBytes) temp = {};
    Composed info;
    info.opaque = alphaAnd == 0xFF && hole < 0;
    if (hole >= 0) info.hole = pieces[hole].vis;
    return info;
}

void Renderer::blitAround(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& hole) {
    if (hole.w <= 0 || hole.h <= 0) {
        SDL_RenderCopy(renderer_, tex, &src, &dst);
        return;
    }
    // Bands above and below the hole, then the parts left and right of it.
    const SDL_Rect parts[4] = {{0, 0, src.w, hole.y},
                               {0, hole.y + hole.h, src.w, src.h - hole.y - hole.h},
                               {0, hole.y, hole.x, hole.h},
                               {hole.x + hole.w, hole.y, src.w - hole.x - hole.w, hole.h}};
    for (const SDL_Rect& r : parts) {
        if (r.w <= 0 || r.h <= 0) continue;
        SDL_Rect s{src.x + r.x, src.y + r.y, r.w, r.h};
        SDL_Rect o{dst.x + r.x, dst.y + r.y, r.w, r.h};
        SDL_RenderCopy(renderer_, tex, &s, &o);
    }
}

bool Renderer::drawComposed(const Draw& d) {
    PixelSize out = outputSize();
    SDL_Rect view{0, 0, out.width, out.height};
    if (clip_) {
        SDL_Rect c = toScreen(*clip_);
        if (!SDL_IntersectRect(&view, &c, &view)) return true;
    }
    SDL_Rect vis;
    if (!SDL_IntersectRect(&d.dst, &view, &vis)) return true;
    const SDL_Rect win{vis.x - d.dst.x, vis.y - d.dst.y, vis.w, vis.h};
    if (surface_ && surface_->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // Headless, the output is memory at hand: the result is blended onto it as it is composed,
        // with SDL's rounding, once what SDL still has queued is drawn. No scratch texture, no second
        // pass over the pixels.
        flushClear(false);
        SDL_RenderFlush(renderer_);
        BlendSink sink(static_cast<uint8_t*>(surface_->pixels), surface_->pitch, SDL_Point{d.dst.x, d.dst.y}, blendLine_);
        compose(d, win, sink, true);
        ++stats_.composedDraws;
        return true;
    }
    Scratch& s = *scratch_;
    if (!s.tex || s.w < vis.w || s.h < vis.h) {
        // Grows to the largest visible part asked for; never beyond the output.
        const int w = std::max(s.w, vis.w), h = std::max(s.h, vis.h);
        if (s.tex) SDL_DestroyTexture(s.tex);
        s.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        s.w = s.tex ? w : 0;
        s.h = s.tex ? h : 0;
        s.blend = SDL_BLENDMODE_INVALID;
        if (!s.tex) return false;
    }
    const SDL_Rect area{0, 0, vis.w, vis.h};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(s.tex, &area, &pixels, &pitch) != 0) return false;
    BufferSink sink(static_cast<uint8_t*>(pixels), pitch, win);
    Composed c = compose(d, win, sink, true);
    SDL_UnlockTexture(s.tex);
    const SDL_BlendMode blend = c.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (s.blend != blend) {
        SDL_SetTextureBlendMode(s.tex, blend);
        s.blend = blend;
    }
    const bool covers = !clip_ && vis.x <= 0 && vis.y <= 0 && vis.x + vis.w >= out.width && vis.y + vis.h >= out.height;
    flushClear(c.opaque && covers);
    SDL_Rect hole = c.hole;
    hole.x -= win.x;
    hole.y -= win.y;
    blitAround(s.tex, area, vis, hole);
    ++stats_.composedDraws;
    return true;
}

}  // namespace eng
