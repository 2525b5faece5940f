/*
 * Three content-tool commands, each printing its result and returning an exit status: 0 for
 * success, 1 when the content or the category name is refused, 2 for a malformed argument.
 * Validation and export both start from the same report, and export goes on to build a folder of
 * JSON files, pictures and an index page only when that report holds no errors. Adding a category
 * reads the content files itself, prepares every new text in memory and then writes them in one
 * final loop.
 */
#include "tools/lexipic-content/Commands.h"

#include "tools/lexipic-content/Pack.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>

namespace content {

namespace {

void printProblems(const ValidationReport& report) {
    for (const Problem& p : report.errors) std::printf("error: %s\n", p.text().c_str());
    for (const Problem& p : report.warnings) std::printf("warning: %s\n", p.text().c_str());
}

// Works in a single pass over the input, so the ampersand of an entity just added is not escaped
// again: "a<b" becomes "a&lt;b".
std::string htmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Percent-escapes a path component for an href (names may hold blanks and non-ASCII letters).
std::string urlEscape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 127 positive, which the table index c >> 4 and isalnum
    // both need. A blank (0x20) becomes %20, and a two-byte UTF-8 letter such as C3 A9 becomes
    // %C3%A9.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Creates missing parent folders and replaces an existing target, so an export can be repeated
// into the same folder. The filesystem calls throw on failure, so count rises only after a
// finished copy.
void copyInto(const fs::path& from, const fs::path& to, size_t& count) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    ++count;
}

}  // namespace

int runValidate(const fs::path& assets) {
    ValidationReport report = validate(assets);
    printProblems(report);
    size_t categories = 0, levels = 0;
    for (const ContentFile& f : report.files) {
        if (!f.readable) continue;
        // Takes the largest figure of any one file, not a sum, because each language repeats the
        // same categories: two files with 10 categories each report 10.
        categories = std::max(categories, f.data.tasksData.size());
        size_t n = 0;
        for (const auto& c : f.data.tasksData) n += c.Levels.size();
        levels = std::max(levels, n);
    }
    if (!report.errors.empty()) {
        std::printf("%zu problem%s in %s\n", report.errors.size(), report.errors.size() == 1 ? "" : "s", assets.string().c_str());
        return 1;
    }
    std::printf("ok: %zu content files, %zu categories, %zu levels per language, %zu warning%s\n", report.files.size(), categories,
                levels, report.warnings.size(), report.warnings.size() == 1 ? "" : "s");
    return 0;
}

int runExportServer(const fs::path& assets, const fs::path& out) {
    ValidationReport report = validate(assets);
    // Errors stop the export before its first write, leaving earlier output untouched. Warnings
    // alone do not stop it and are not printed here.
    if (!report.errors.empty()) {
        printProblems(report);
        std::printf("export-server: %s has %zu problem%s; nothing written\n", assets.string().c_str(), report.errors.size(),
                    report.errors.size() == 1 ? "" : "s");
        return 1;
    }
    const fs::path resources = assets / "Resources";
    size_t count = 0;
    // Collects the icon names of all languages first, so an icon shared by several of them is
    // copied and counted once.
    std::set<std::string> icons;
    std::map<std::string, const TasksDictionary*> categories;  // by name, first file's record
    std::string links;
    for (const ContentFile& f : report.files) {
        const std::string file = f.language + ".json";
        copyInto(f.path, out / "details" / file, count);
        copyInto(resources / (f.language + ".png"), out / "details" / (f.language + ".png"), count);
        for (const auto& g : f.data.subCategories) icons.insert(g.iconName);
        // emplace keeps the existing entry when a name repeats, so the first file decides level
        // count and modes. The stored pointers refer into report.files, which must stay alive and
        // unchanged until the picture loop ends.
        for (const auto& c : f.data.tasksData) categories.emplace(c.name, &c);
        // The link target is percent-escaped, which also removes quotes that would end the
        // attribute; the visible label needs only HTML escaping.
        links += "    <li><a href=\"details/" + urlEscape(file) + "\">" + htmlEscape(f.language) + "</a></li>\n";
    }
    for (const std::string& icon : icons) copyInto(resources / (icon + ".png"), out / "details" / (icon + ".png"), count);
    for (const auto& [name, c] : categories) {
        const fs::path dir = out / "pictures" / name;
        for (size_t k = 0; k < c->Levels.size(); ++k) {
            // Levels are indexed from 0 but pictures are numbered from 1. A FourImages level at k
            // = 0 needs 1.png, 1_2.png, 1_3.png and 1_4.png.
            const std::string stem = std::to_string(k + 1);
            copyInto(resources / name / (stem + ".png"), dir / (stem + ".png"), count);
            if (c->levelMode(k) == GameType::FourImages) {
                for (int extra = 2; extra <= 4; ++extra) {
                    const std::string n = stem + "_" + std::to_string(extra) + ".png";
                    copyInto(resources / name / n, dir / n, count);
                }
            }
        }
        // The category icon is optional: with an error code, a failed lookup gives false instead
        // of throwing.
        std::error_code ec;
        if (fs::is_regular_file(resources / name / "icon.png", ec)) copyInto(resources / name / "icon.png", dir / "icon.png", count);
    }
    // The game only asks this page to answer a HEAD request (the host check); it also helps a person.
    fs::create_directories(out);
    writeFileAtomically(out / "index.html",
                        "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>Lexipic content</title></head>\n<body>\n"
                        "  <h1>Lexipic content</h1>\n  <ul>\n" + links + "  </ul>\n</body>\n</html>\n");
    // Counts the index page too. Two languages, three icons and one five-level Default category
    // without its own icon give 4 + 3 + 5 + 1 = 13.
    ++count;
    std::printf("export-server: wrote %zu files to %s\n", count, out.string().c_str());
    return 0;
}

int runNewCategory(const fs::path& assets, const std::string& name, const std::string& levelsText, const std::string& modeText) {
    int levels = 0;
    auto [end, ec] = std::from_chars(levelsText.data(), levelsText.data() + levelsText.size(), levels);
    // The end check rejects trailing text such as "12x", which from_chars would otherwise accept
    // as 12. Overflow is reported through ec.
    if (ec != std::errc() || end != levelsText.data() + levelsText.size() || levels < 1 || levels > 1000) {
        std::fprintf(stderr, "new-category: LEVELS must be a whole number from 1 to 1000, not \"%s\"\n", levelsText.c_str());
        return 2;
    }
    auto mode = parseGameType(modeText);
    if (!mode) {
        std::fprintf(stderr, "new-category: unknown MODE \"%s\" (Default, Pixel, Erasure, Planks, ImageText, ChoseAnAnswer, FourImages or 0-6)\n",
                     modeText.c_str());
        return 2;
    }
    if (!isSafeFileName(name)) {
        std::fprintf(stderr, "new-category: \"%s\" is not safe as a file name (it names the picture folder)\n", name.c_str());
        return 1;
    }
    auto files = contentFiles(assets);
    if (files.empty()) {
        std::fprintf(stderr, "new-category: no content files in %s\n", (assets / "StreamingAssets").string().c_str());
        return 1;
    }
    // Read and change every file first, so that a refusal leaves all of them as they were.
    std::vector<std::pair<fs::path, std::string>> updated;
    for (const fs::path& p : files) {
        const std::string file = p.filename().string();
        LocalizationData data;
        try {
            data = readLocalizationData(readFile(p), file);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "new-category: %s; nothing written\n", e.what());
            return 1;
        }
        // Highest order number in this file, or 0 if none is positive; it is worked out per file,
        // since orders can differ between languages.
        int lastOrder = 0;
        for (const auto& c : data.tasksData) {
            // An exact match in even one file abandons the whole command, including texts already
            // prepared for earlier files.
            if (c.name == name) {
                std::fprintf(stderr, "new-category: %s already has a category \"%s\"; nothing written\n", file.c_str(), name.c_str());
                return 1;
            }
            lastOrder = std::max(lastOrder, c.orderNumber);
        }
        data.tasksData.emplace_back(name, levels, *mode, lastOrder);
        updated.emplace_back(p, writeLocalizationData(data));
    }
    // Reached only once every file has been read, checked and converted to its new text.
    for (const auto& [p, text] : updated) writeFileAtomically(p, text);
    std::printf("new-category: added \"%s\" (%d levels, %s) to %zu content files\n", name.c_str(), levels, gameTypeName(*mode),
                updated.size());
    std::printf("  next: set the answers, titles and order in each file, and add Resources/%s/1.png .. %d.png%s\n", name.c_str(),
                levels, *mode == GameType::FourImages ? " (and N_2, N_3, N_4)" : "");
    return 0;
}

}  // namespace content
