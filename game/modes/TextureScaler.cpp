#include "game/modes/TextureScaler.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/StaticState.h"

namespace {

// The scaler's state, shared by the calling thread and its workers for one scaling.
const eng::Rgba8* texColors = nullptr;  // source pixels, row by row from the bottom
eng::Rgba8* newColors = nullptr;        // result pixels: the resized texture's own rows
int w = 0;                              // source width
int h = 0;                              // source height
int w2 = 0;                             // new width
float ratioX = 0, ratioY = 0;           // source pixels per result pixel
int finishCount = 0;                    // slices finished; guarded by `mutex`
std::mutex mutex;
std::condition_variable finishedOne;    // signalled under `mutex` whenever finishCount grows
std::mutex scaling;                     // held for a whole scaling: one at a time
std::vector<TextureScaler::SliceRun> lastRun;

// The worker threads, started when a scaling first needs them and kept: starting a dozen threads
// costs about half a millisecond, a third of a whole 2048x2048 scaling on all cores. Worker i runs
// slice i of each round it is given a slice in, then waits for the next round.
class Workers {
public:
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    // Hands slices 0 .. count − 1 to workers 0 .. count − 1 and returns at once.
    void run(int count, void (*work)(const TextureScaler::ThreadData&), const std::vector<TextureScaler::ThreadData>& slices) {
        {
            std::lock_guard<std::mutex> lock(m_);
            while (static_cast<int>(threads_.size()) < count) {
                const int index = static_cast<int>(threads_.size());
                threads_.emplace_back([this, index] { loop(index); });
                ids_.push_back(threads_.back().get_id());
            }
            work_ = work;
            slices_ = slices;
            count_ = count;
            ++round_;
        }
        wake_.notify_all();
    }
    std::thread::id id(int index) const { return ids_[static_cast<size_t>(index)]; }

private:
    void loop(int index) {
        uint64_t seen = 0;
        for (;;) {
            void (*work)(const TextureScaler::ThreadData&) = nullptr;
            TextureScaler::ThreadData slice{0, 0};
            {
                std::unique_lock<std::mutex> lock(m_);
                wake_.wait(lock, [&] { return stop_ || round_ != seen; });
                if (stop_) return;
                seen = round_;
                if (index >= count_) continue;
                work = work_;
                slice = slices_[static_cast<size_t>(index)];
            }
            work(slice);
        }
    }

    std::mutex m_;
    std::condition_variable wake_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> ids_;
    void (*work_)(const TextureScaler::ThreadData&) = nullptr;
    std::vector<TextureScaler::ThreadData> slices_;
    int count_ = 0;
    uint64_t round_ = 0;
    bool stop_ = false;
};

Workers& workers() {
    static Workers pool;
    return pool;
}

const bool kStaticsReset = eng::StaticState::add("TextureScaler", [] {
    TextureScaler::processorCountOverride = 0;
    lastRun.clear();
});

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f) + 0.5f); }

}  // namespace

eng::Color TextureScaler::ColorLerpUnclamped(const eng::Color& c1, const eng::Color& c2, float value) {
    return {c1.r + (c2.r - c1.r) * value, c1.g + (c2.g - c1.g) * value, c1.b + (c2.b - c1.b) * value,
            c1.a + (c2.a - c1.a) * value};
}

std::vector<TextureScaler::ThreadData> TextureScaler::Slices(int processors, int newHeight) {
    std::vector<ThreadData> out;
    if (newHeight <= 0) return out;
    const int cores = std::min(processors, newHeight);
    if (cores < 2) {
        out.emplace_back(0, newHeight);
        return out;
    }
    const int slice = newHeight / cores;
    for (int i = 0; i < cores - 1; ++i) out.emplace_back(slice * i, slice * (i + 1));
    out.emplace_back(slice * (cores - 1), newHeight);
    return out;
}

int TextureScaler::ProcessorCount() {
    if (processorCountOverride > 0) return processorCountOverride;
    return eng::Platform::processorCount();
}

std::vector<TextureScaler::SliceRun> TextureScaler::LastRun() {
    std::lock_guard<std::mutex> lock(scaling);
    return lastRun;
}

void TextureScaler::Point(eng::Texture& tex, int newWidth, int newHeight) { ThreadedScale(tex, newWidth, newHeight, false); }

void TextureScaler::Bilinear(eng::Texture& tex, int newWidth, int newHeight) { ThreadedScale(tex, newWidth, newHeight, true); }

void TextureScaler::ThreadedScale(eng::Texture& tex, int newWidth, int newHeight, bool useBilinear) {
    if (newWidth <= 0 || newHeight <= 0 || tex.empty()) {
        eng::log::warning("TextureScaler: cannot scale \"" + tex.name() + "\" (" + std::to_string(tex.width()) + "x" +
                          std::to_string(tex.height()) + ") to " + std::to_string(newWidth) + "x" +
                          std::to_string(newHeight) + "; it is left as it was");
        return;
    }
    std::lock_guard<std::mutex> one(scaling);
    // The source keeps its pixels in a texture of its own while the result is written straight into
    // the resized texture: nothing is copied, and each worker fills only its own rows.
    eng::Texture source;
    source.swapPixels(tex);
    tex.resizeForOverwrite(newWidth, newHeight);
    texColors = reinterpret_cast<const eng::Rgba8*>(source.data());
    newColors = reinterpret_cast<eng::Rgba8*>(tex.mutableData());
    w = source.width();
    h = source.height();
    w2 = newWidth;
    if (useBilinear) {
        ratioX = 1.0f / (static_cast<float>(newWidth) / static_cast<float>(w - 1));
        ratioY = 1.0f / (static_cast<float>(newHeight) / static_cast<float>(h - 1));
    } else {
        ratioX = static_cast<float>(w) / static_cast<float>(newWidth);
        ratioY = static_cast<float>(h) / static_cast<float>(newHeight);
    }

    const std::vector<ThreadData> slices = Slices(ProcessorCount(), newHeight);
    const int onWorkers = static_cast<int>(slices.size()) - 1;
    {
        std::lock_guard<std::mutex> lock(mutex);
        finishCount = 0;
    }
    auto work = useBilinear ? &BilinearScale : &PointScale;
    if (onWorkers > 0) workers().run(onWorkers, work, slices);
    work(slices.back());
    {
        // Woken by the last slice to finish, instead of polling: a short scaling (a brush) would
        // otherwise wait out a whole sleep.
        std::unique_lock<std::mutex> lock(mutex);
        finishedOne.wait(lock, [&] { return finishCount >= static_cast<int>(slices.size()); });
    }
    lastRun.clear();
    for (int i = 0; i < onWorkers; ++i) lastRun.push_back({slices[static_cast<size_t>(i)], workers().id(i)});
    lastRun.push_back({slices.back(), std::this_thread::get_id()});

    tex.apply();
    texColors = nullptr;
    newColors = nullptr;
}

void TextureScaler::finished(const ThreadData&) {
    std::lock_guard<std::mutex> lock(mutex);
    ++finishCount;
    finishedOne.notify_all();
}

void TextureScaler::PointScale(const ThreadData& data) {
    for (int y = data.start; y < data.end; ++y) {
        // Whole source rows and columns are added as integers: a float sum of the row offset would
        // lose pixels once the source holds more than 2^24 of them.
        const int sy = std::min(h - 1, static_cast<int>(ratioY * static_cast<float>(y)));
        const eng::Rgba8* src = texColors + static_cast<size_t>(w) * static_cast<size_t>(sy);
        eng::Rgba8* dst = newColors + static_cast<size_t>(y) * static_cast<size_t>(w2);
        for (int x = 0; x < w2; ++x) dst[x] = src[std::min(w - 1, static_cast<int>(ratioX * static_cast<float>(x)))];
    }
    finished(data);
}

void TextureScaler::BilinearScale(const ThreadData& data) {
    // The column of each result pixel and its weight, the same for every row.
    std::vector<int> x0(static_cast<size_t>(w2)), x1(static_cast<size_t>(w2));
    std::vector<float> xl(static_cast<size_t>(w2));
    for (int x = 0; x < w2; ++x) {
        const float fx = static_cast<float>(x) * ratioX;
        const int xFloor = std::min(w - 1, static_cast<int>(std::floor(fx)));
        x0[static_cast<size_t>(x)] = xFloor;
        x1[static_cast<size_t>(x)] = std::min(w - 1, xFloor + 1);
        xl[static_cast<size_t>(x)] = fx - static_cast<float>(xFloor);
    }
    for (int y = data.start; y < data.end; ++y) {
        const float fy = static_cast<float>(y) * ratioY;
        const int yFloor = std::min(h - 1, static_cast<int>(std::floor(fy)));
        const float yLerp = fy - static_cast<float>(yFloor);
        const eng::Rgba8* row1 = texColors + static_cast<size_t>(yFloor) * static_cast<size_t>(w);
        const eng::Rgba8* row2 = texColors + static_cast<size_t>(std::min(h - 1, yFloor + 1)) * static_cast<size_t>(w);
        eng::Rgba8* dst = newColors + static_cast<size_t>(y) * static_cast<size_t>(w2);
        for (int x = 0; x < w2; ++x) {
            const size_t i = static_cast<size_t>(x);
            const eng::Rgba8 a = row1[x0[i]], b = row1[x1[i]], c = row2[x0[i]], d = row2[x1[i]];
            const float t = xl[i];
            // In byte units: the blend is linear, so scaling by 255 before or after gives the same.
            auto blend = [t, yLerp](uint8_t p, uint8_t q, uint8_t r, uint8_t s) {
                const float top = p + (q - p) * t;
                const float bottom = r + (s - r) * t;
                return toByte(top + (bottom - top) * yLerp);
            };
            dst[x] = {blend(a.r, b.r, c.r, d.r), blend(a.g, b.g, c.g, d.g), blend(a.b, b.b, c.b, d.b),
                      blend(a.a, b.a, c.a, d.a)};
        }
    }
    finished(data);
}
