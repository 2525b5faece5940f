// Where the real window opens: never larger than the screen's usable area (the portrait shape
// kept), at the size and place the player left it last time when nothing else is asked for.
//
// The geometry is kept in "window.json" in the persistent data folder, written when the
// application shuts down. A remembered place that is no longer on any screen (a monitor unplugged)
// is dropped and the window is centred instead.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace eng::app {

struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowRect&) const = default;
};

// `requested` (its x and y ignored) scaled down to fit `usable` with its aspect ratio kept, then
// centred in it. A size that fits is kept as it is.
WindowRect fitToScreen(WindowRect requested, WindowRect usable);

// The window for this run. `requested` is the size asked for on the command line (w 0: none);
// `remembered` the last run's geometry. An explicit size wins over the remembered one; either is
// fitted to the usable area of the display that holds most of it (the first display otherwise).
WindowRect chooseWindow(WindowRect requested, std::optional<WindowRect> remembered, int defaultW, int defaultH,
                        const std::vector<WindowRect>& usableAreas);

// Reading and writing the remembered geometry (nothing on any error: it is a convenience only).
std::optional<WindowRect> loadWindowRect(const std::string& path);
void saveWindowRect(const std::string& path, WindowRect r);

}  // namespace eng::app
