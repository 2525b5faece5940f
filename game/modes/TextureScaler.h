// TextureScaler — resizes a texture in place, by point sampling or bilinear interpolation, with the
// result rows split over worker threads. The scratch mode scales its brush with it (bilinear) and the
// gallery the pictures it combines (point).
//
// Slices: cores = min(processor count, new height). With two or more, each of the first cores − 1
// slices holds new height / cores rows (integer division) and runs on a worker thread of its own (the
// workers are started by the first scaling that needs them and kept); the calling thread runs the
// last slice, which takes the remaining rows, and then waits until every slice is done.
// With one core the calling thread does all rows. So 4 cores and 10 rows give [0, 2), [2, 4), [4, 6)
// on workers and [6, 10) on the caller; a height below the core count gives one slice per row.
//
// Sampling (rows and pixels count from the bottom, as a texture stores them):
//  - point: ratio = old size / new size; result pixel (x, y) takes the source pixel
//    (trunc(ratioX · x), trunc(ratioY · y));
//  - bilinear: ratio = (old size − 1) / new size, so the last result pixel still has a source
//    neighbour to its right and above; the four source pixels around (x · ratioX, y · ratioY) are
//    blended per channel (ColorLerpUnclamped across, then up). A source one pixel wide or tall
//    repeats its single column or row instead of reading past it.
//
// Contract: main thread; returns when every row is done, with the texture resized, filled and
// applied (so it shows on the next draw). A size of 0 or below, or an empty texture, is refused with
// a logged warning and leaves the texture as it was. State is static and one scaling runs at a time
// (a second caller waits). The workers only read the source pixels and write their own result rows.
#pragma once
#include <thread>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

class TextureScaler {
public:
    // A half-open range of result rows.
    struct ThreadData {
        int start = 0;
        int end = 0;
        ThreadData(int s, int e) : start(s), end(e) {}
        bool operator==(const ThreadData&) const = default;
    };

    static void Point(eng::Texture& tex, int newWidth, int newHeight);
    static void Bilinear(eng::Texture& tex, int newWidth, int newHeight);
    static void ThreadedScale(eng::Texture& tex, int newWidth, int newHeight, bool useBilinear);

    // Per channel (r, g, b, a): c1 + (c2 − c1) · value, `value` not clamped.
    static eng::Color ColorLerpUnclamped(const eng::Color& c1, const eng::Color& c2, float value);

    // The slices of a scaling to `newHeight` rows on `processors` cores, in order (the last one is the
    // caller's).
    static std::vector<ThreadData> Slices(int processors, int newHeight);
    // The processor count scaling uses: the device's, unless a test set `processorCountOverride`.
    static int ProcessorCount();
    static inline int processorCountOverride = 0;  // 0: the device's

    // What the last scaling ran: its slices in order, each with the thread that ran it.
    struct SliceRun {
        ThreadData rows;
        std::thread::id thread;
    };
    static std::vector<SliceRun> LastRun();

private:
    static void PointScale(const ThreadData& data);
    static void BilinearScale(const ThreadData& data);
    static void finished(const ThreadData& data);
};
