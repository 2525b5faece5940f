// Small helpers shared by the render tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace rendertest {

// Returns the picture already applied, so it can be resolved or drawn at once; a test that edits
// it afterwards has to call apply again.
inline std::shared_ptr<eng::Texture> solid(int w, int h, eng::Rgba8 c) {
    auto t = eng::Texture::create(w, h, "solid");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->setPixel32(x, y, c);
    t->apply();
    return t;
}

// Four quadrants, in y-up texture terms: bottom-left, bottom-right, top-left, top-right.
inline std::shared_ptr<eng::Texture> quadrants(int w, int h, eng::Rgba8 bl, eng::Rgba8 br, eng::Rgba8 tl,
                                                eng::Rgba8 tr) {
    auto t = eng::Texture::create(w, h, "quadrants");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Halves round down, so an odd size gives the extra column to the right and the extra
            // row to the top: width 5 splits into 2 and 3.
            bool right = x >= w / 2, top = y >= h / 2;
            t->setPixel32(x, y, top ? (right ? tr : tl) : (right ? br : bl));
        }
    t->apply();
    return t;
}

// A picture with detail everywhere (gradients and a pattern), alpha varying when `withAlpha`.
inline std::shared_ptr<eng::Texture> detailed(int w, int h, bool withAlpha, unsigned seed = 1) {
    auto t = eng::Texture::create(w, h, "detailed");
    uint8_t* d = t->mutableData();
    unsigned s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned overflow wraps, so one seed gives the same picture on each run. The noise
            // is taken from bit 16 upwards because the low bits of such a generator repeat
            // quickly.
            s = s * 1103515245u + 12345u;
            uint8_t* p = d + (static_cast<size_t>(y) * w + x) * 4;
            // The gradient reaches 255 at the last column; max keeps a picture one pixel wide from
            // dividing by zero.
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
            // At most 160 + 63 = 223, so the sum fits a byte.
            p[2] = static_cast<uint8_t>(((x / 7 + y / 5) % 2) * 160 + ((s >> 16) & 63));
            p[3] = withAlpha ? static_cast<uint8_t>((x + y * 3) & 255) : 255;
        }
    t->apply();
    return t;
}

// The tolerance is inclusive and applies to each channel separately, alpha too.
inline ::testing::AssertionResult near(eng::Rgba8 got, eng::Rgba8 want, int tolerance = 2) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a) << ") want ("
               << int(want.r) << "," << int(want.g) << "," << int(want.b) << "," << int(want.a) << ")";
    return ::testing::AssertionSuccess();
}

// Pixel of a captured frame addressed in screen terms (top-left origin).
inline eng::Rgba8 screenPixel(const eng::Texture& frame, int x, int y) {
    // Captured frames keep the bottom row first: in a frame 48 high, screen row 4 is texture row
    // 43.
    return frame.getPixel32(x, frame.height() - 1 - y);
}

}  // namespace rendertest
