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

// Appends a new category (the authoring defaults: `levels` levels of answer "?") to every content
// file of `assets`, as the last in list order. Writes nothing when any file cannot be read, the name
// is not a safe file name or already used.
int runNewCategory(const std::filesystem::path& assets, const std::string& name, const std::string& levels, const std::string& mode);

}  // namespace content
