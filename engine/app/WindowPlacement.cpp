/*
 * Works out the window's rectangle from a requested size, the remembered geometry and the usable
 * areas of the displays, and reads and writes that geometry as JSON. chooseWindow picks the
 * display and leaves shrinking and centring to fitToScreen.
 */
#include "engine/app/WindowPlacement.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"

namespace eng::app {

namespace {

// The shared area in pixels, 0 when the rectangles are apart or only touch. Both sides are tested
// because two negative ones would multiply to a positive area.
long long overlap(const WindowRect& a, const WindowRect& b) {
    const long long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const long long h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

WindowRect fitToScreen(WindowRect requested, WindowRect usable) {
    WindowRect r = requested;
    if (usable.w <= 0 || usable.h <= 0 || r.w <= 0 || r.h <= 0) return r;
    // Integer arithmetic, so that the limiting side lands exactly on the screen's.
    if (r.w > usable.w || r.h > usable.h) {
        // Cross-multiplied to find the side that needs the stronger shrink, in long long so the
        // products do not overflow int. For 540x960 on 1280x720 the height limits: the width
        // becomes 540 * 720 / 960 = 405 and the height 720.
        if (static_cast<long long>(usable.w) * r.h <= static_cast<long long>(usable.h) * r.w) {
            r.h = std::max(1, int(static_cast<long long>(r.h) * usable.w / r.w));
            r.w = usable.w;
        } else {
            r.w = std::max(1, int(static_cast<long long>(r.w) * usable.h / r.h));
            r.h = usable.h;
        }
    }
    r.x = usable.x + (usable.w - r.w) / 2;
    r.y = usable.y + (usable.h - r.h) / 2;
    return r;
}

WindowRect chooseWindow(WindowRect requested, std::optional<WindowRect> remembered, int defaultW, int defaultH,
                        const std::vector<WindowRect>& usableAreas) {
    if (usableAreas.empty()) {
        WindowRect r{0, 0, requested.w > 0 ? requested.w : defaultW, requested.h > 0 ? requested.h : defaultH};
        return r;
    }
    // A remembered place counts only while it is still on a screen.
    const WindowRect* home = nullptr;
    // Starting at 0 with a strict comparison leaves out displays the window does not touch, and on
    // a tie the earlier one stays.
    long long best = 0;
    if (requested.w <= 0 && remembered && remembered->w > 0 && remembered->h > 0)
        for (const auto& u : usableAreas)
            if (long long o = overlap(*remembered, u); o > best) best = o, home = &u;
    if (home) {
        WindowRect fitted = fitToScreen(*remembered, *home);
        // A window that had to shrink stays centred as fitToScreen placed it; its old corner
        // belonged to another size.
        if (fitted.w == remembered->w && fitted.h == remembered->h) {
            // Kept where it was, pulled back inside the screen if it hung over an edge.
            fitted.x = std::clamp(remembered->x, home->x, home->x + home->w - fitted.w);
            fitted.y = std::clamp(remembered->y, home->y, home->y + home->h - fitted.h);
        }
        return fitted;
    }
    WindowRect size{0, 0, requested.w > 0 ? requested.w : defaultW, requested.h > 0 ? requested.h : defaultH};
    return fitToScreen(size, usableAreas.front());
}

std::optional<WindowRect> loadWindowRect(const std::string& path) {
    if (!files::exists(path)) return std::nullopt;
    std::optional<std::string> text = files::readText(path);
    if (!text) return std::nullopt;
    // Malformed text, a missing key and a value of the wrong type all throw, and each ends as
    // nullopt.
    try {
        auto j = nlohmann::json::parse(*text);
        WindowRect r{j.at("x").get<int>(), j.at("y").get<int>(), j.at("w").get<int>(), j.at("h").get<int>()};
        if (r.w <= 0 || r.h <= 0 || r.w > 100000 || r.h > 100000) return std::nullopt;
        return r;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void saveWindowRect(const std::string& path, WindowRect r) {
    nlohmann::json j = {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
    files::writeAtomic(path, j.dump());
}

}  // namespace eng::app
