// The subcommands of lexipic-content. Each prints its findings and returns the process exit code:
// 0 done / clean, 1 the pack has problems or the command was refused, 2 wrong usage.
#pragma once
#include <filesystem>
#include <string>

namespace content {

// Reports every broken rule of the pack under `assets`, one line per problem ("error: FILE: PATH:
// message"), then warnings, then a summary line.
int runValidate(const std::filesystem::path& assets);

// Writes the content-server layout of the pack to `out` (index.html, details/, pictures/). Refuses,
// writing nothing, when the pack does not validate clean.
int runExportServer(const std::filesystem::path& assets, const std::filesystem::path& out);

// Draws the contact sheet of the pack (only category `only` when not empty) into the PNG `out`, for
// reviewing pictures against answers: per category a 64-pixel band (its key, its titles, its size
// and mode), then its levels in rows of 8 cells of 256 x (292 + 26 x languages) pixels, 16 apart,
// with 32-pixel margins and gaps between categories (2224 pixels wide). A cell shows the level's
// picture fitted into a 224-pixel square 16 pixels in from the cell's top-left corner (a
// four-picture level's N, N_2 / N_3, N_4 as 108-pixel squares 8 apart), then the level number and
// mode, then the answer in every language (english, or else the first file, first; the rest in
// file order). Text is set in the pack's font, the first .ttf of Resources/Fonts; a missing picture
// is a red square. A sheet that would pass 16384 pixels in height continues, at a category, in
// OUT-2.png, OUT-3.png... Refuses when the pack has no readable content file or no font.
int runPreview(const std::filesystem::path& assets, const std::filesystem::path& out, const std::string& only);

// Appends a new category (the authoring defaults: `levels` levels of answer "?") to every content
// file of `assets`, as the last in list order. Writes nothing when any file cannot be read, the name
// is not a safe file name or already used.
int runNewCategory(const std::filesystem::path& assets, const std::string& name, const std::string& levels, const std::string& mode);

}  // namespace content
