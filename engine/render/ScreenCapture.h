// Screen capture to a PNG file: the frame drawn so far, written atomically.
#pragma once
#include <string>

#include "engine/render/Renderer.h"

namespace eng {

// Reads the current frame of `renderer` (in a window: before Renderer::endFrame) and replaces the
// file at `path` with it as PNG. False (reason in `*error`, also logged) when the pixels cannot be
// read or the file cannot be written; an existing file then stays as it was.
bool captureToPngFile(Renderer& renderer, const std::string& path, std::string* error = nullptr);

}  // namespace eng
