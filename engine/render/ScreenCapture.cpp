/*
 * Hands the renderer's captured frame to the PNG writer, which is not reached when capture fails.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/core/Log.h"
#include "engine/render/Png.h"

namespace eng {

bool captureToPngFile(Renderer& renderer, const std::string& path, std::string* error) {
    auto frame = renderer.capture();
    if (!frame) {
        std::string why = "cannot capture the screen to " + path;
        log::error(why);
        // `error` may be null; the reason is logged either way.
        if (error) *error = why;
        return false;
    }
    return savePngFile(path, *frame, 2, error);
}

}  // namespace eng
