// lexipic-content preview: the contact sheet of a pack, drawn with the engine's own picture scaling,
// text rendering and PNG writer, so the sheet shows the pictures and letters as the game does.
#include "tools/lexipic-content/Commands.h"

#include "engine/render/Png.h"
#include "engine/render/TextRenderer.h"
#include "tools/lexipic-content/Pack.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace content {

namespace {

// The layout, in sheet pixels (see Commands.h).
constexpr int kMargin = 32;
constexpr int kColumns = 8;
constexpr int kCellWidth = 256;
constexpr int kGap = 16;
constexpr int kPad = 16;
// This equals kCellWidth minus a kPad on each side (256 - 32 = 224), so changing one of the three
// without the others moves the picture off centre in its card.
constexpr int kPicture = 224;
constexpr int kQuarter = (kPicture - 8) / 2;  // a four-picture level: 2x2, 8 pixels apart
constexpr int kBand = 64;
constexpr int kTitleLine = 28;
constexpr int kAnswerLine = 26;
constexpr int kLanguageWidth = 84;
constexpr int kMaxSheetHeight = 16384;

// These terms follow the vertical steps in runPreview: padding, picture, a 12 pixel gap, the title
// line, one answer line per language, then 12 pixels below. With 3 languages that is 16 + 224 + 12
// + 28 + 78 + 12 = 370. A step added to the drawing must be added here too, or cards overlap the
// row below.
constexpr int cellHeight(int languages) { return kPad + kPicture + 12 + kTitleLine + kAnswerLine * languages + 12; }
// There are eight columns but only seven gaps: 64 + 2048 + 112 = 2224 pixels, whatever the pack
// holds.
constexpr int sheetWidth() { return 2 * kMargin + kColumns * kCellWidth + (kColumns - 1) * kGap; }

const eng::Color kBackground = eng::Color::rgba(0xF3EFE6FF);
const eng::Color kCard = eng::Color::white();
const eng::Color kCardEdge = eng::Color::rgba(0xE4DCCBFF);
const eng::Color kInk = eng::Color::rgba(0x3D3A4BFF);
const eng::Color kQuiet = eng::Color::rgba(0x8C8799FF);
const eng::Color kMissing = eng::Color::rgba(0xFBE3E1FF);
const eng::Color kMissingInk = eng::Color::rgba(0xC0392BFF);

// A sheet addressed from its top-left corner, as pages are read.
class Sheet {
public:
    // pixels_ points into the buffer that texture_ owns, so texture_ must not be replaced while
    // the sheet is in use. The fill makes every pixel opaque, which draw() relies on when it
    // blends.
    Sheet(int width, int height, std::string fontPath) : texture_(eng::Texture::create(width, height, "preview")), font_(std::move(fontPath)) {
        texture_->fill(kBackground);
        pixels_ = texture_->mutableData();
    }

    // The box is clipped to the sheet, so a box partly or wholly outside is allowed. The colour
    // replaces what was there, alpha included, without blending.
    void fill(int x, int y, int w, int h, const eng::Color& c) {
        const eng::Rgba8 px = eng::Rgba8::from(c);
        for (int row = std::max(y, 0); row < std::min(y + h, height()); ++row)
            for (int col = std::max(x, 0); col < std::min(x + w, width()); ++col) {
                uint8_t* d = at(col, row);
                d[0] = px.r, d[1] = px.g, d[2] = px.b, d[3] = px.a;
            }
    }

    // `src` over the sheet with its top-left corner at (x, y), blended by its alpha.
    void draw(const eng::Texture& src, int x, int y) {
        for (int sy = 0; sy < src.height(); ++sy) {
            const int row = y + sy;
            if (row < 0 || row >= height()) continue;
            for (int sx = 0; sx < src.width(); ++sx) {
                const int col = x + sx;
                if (col < 0 || col >= width()) continue;
                // Both images store their bottom row first. The source row is flipped here and the
                // sheet row in at(), so a picture lands upright; dropping one of the two flips
                // would turn it upside down.
                const eng::Rgba8 s = src.getPixel32(sx, src.height() - 1 - sy);
                if (s.a == 0) continue;
                uint8_t* d = at(col, row);
                for (int i = 0; i < 3; ++i) {
                    const uint8_t v = i == 0 ? s.r : i == 1 ? s.g : s.b;
                    // Adding 127 before dividing by 255 rounds to the nearest value. For example,
                    // 200 at alpha 128 over 100 gives (25600 + 12700 + 127) / 255 = 150, and a
                    // source alpha of 255 yields the source colour exactly.
                    d[i] = static_cast<uint8_t>((v * s.a + d[i] * (255 - s.a) + 127) / 255);
                }
                // The sheet under the picture is already opaque, so the result stays opaque
                // however faint the source pixel was.
                d[3] = 255;
            }
        }
    }

    // One line of text in the box, vertically centred; shrinks down to `minSize` to fit the width.
    void text(const std::string& s, int x, int y, int w, int h, int size, const eng::Color& c,
              eng::TextAlignH align = eng::TextAlignH::Left, int minSize = 0) {
        eng::TextStyle style;
        style.font = font_;
        style.size = size;
        style.color = c;
        style.alignH = align;
        style.alignV = eng::TextAlignV::Middle;
        style.wrap = false;
        // Shrinking is switched on only by a positive minSize. With the default of 0 the text
        // keeps its given size, which suits short strings such as the level number.
        style.bestFit = minSize > 0;
        style.minSize = minSize;
        style.maxSize = size;
        eng::TextRenderer::Label label =
            text_.label(s, style, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)});
        // A label without a texture leaves the sheet untouched. draw() clips to the sheet and not
        // to the text box, so the box limits the text only through the layout that the renderer
        // computed.
        if (label.texture) draw(*label.texture, static_cast<int>(label.rect.x), static_cast<int>(label.rect.y));
    }

    // The picture at `file` fitted into the square box (its shape kept), or a marked empty box.
    // Returns false when the picture cannot be read.
    bool picture(const fs::path& file, int x, int y, int side) {
        // A bare file name counts as missing without touching the disk. runPreview depends on
        // this: for an unsafe category name it passes an empty folder, and an empty path joined
        // with "1.png" has no parent path. Without the check, a file of that name in the working
        // directory could be drawn.
        std::shared_ptr<eng::Texture> picture = file.has_parent_path() ? eng::loadPngFile(file.string()) : nullptr;
        if (!picture || picture->empty()) {
            fill(x, y, side, side, kMissing);
            text("missing", x, y, side, side, std::max(12, side / 9), kMissingInk, eng::TextAlignH::Center);
            return false;
        }
        // The smaller ratio makes the longer side fill the box, and small pictures are enlarged as
        // well. A 300x200 picture in a 224 box gets scale 0.747 and becomes 224x149, drawn 37
        // pixels below the top of the box. The max with 1 keeps a very thin picture from rounding
        // to zero pixels.
        const float scale = std::min(static_cast<float>(side) / picture->width(), static_cast<float>(side) / picture->height());
        const int w = std::max(1, static_cast<int>(picture->width() * scale + 0.5f));
        const int h = std::max(1, static_cast<int>(picture->height() * scale + 0.5f));
        draw(*picture->scaledCopy(w, h), x + (side - w) / 2, y + (side - h) / 2);
        return true;
    }

    int width() const { return texture_->width(); }
    int height() const { return texture_->height(); }
    const eng::Texture& texture() const { return *texture_; }

private:
    // Texture rows run from the bottom.
    uint8_t* at(int col, int row) { return pixels_ + (static_cast<size_t>(height() - 1 - row) * width() + col) * 4; }

    std::shared_ptr<eng::Texture> texture_;
    uint8_t* pixels_ = nullptr;
    std::string font_;
    eng::TextRenderer text_;
};

// One readable content file, indexed by category name. The pointers lead into the ValidationReport
// held by runPreview, so that report must outlive every Language and its files must not be changed
// meanwhile.
struct Language {
    std::string name;
    std::map<std::string, const TasksDictionary*> categories;
};

// Rows are rounded up: 10 levels give (10 + 7) / 8 = 2 rows and one gap between them. A category
// without levels has 0 rows, and the max keeps the gap count from going negative, leaving just the
// band.
int categoryHeight(const TasksDictionary& c, int languages) {
    const int rows = (static_cast<int>(c.Levels.size()) + kColumns - 1) / kColumns;
    return kBand + rows * cellHeight(languages) + std::max(rows - 1, 0) * kGap;
}

// The first page keeps the requested name and later ones get a number counted from 2 before the
// extension: sheet.png, sheet-2.png, sheet-3.png.
fs::path pagePath(const fs::path& out, size_t page) {
    if (page == 0) return out;
    fs::path p = out;
    p.replace_filename(out.stem().string() + "-" + std::to_string(page + 1) + out.extension().string());
    return p;
}

// A mode for which gameTypeName gives null is still shown, by its number, as in "mode 9".
std::string modeName(GameType mode) {
    const char* name = gameTypeName(mode);
    return name ? name : "mode " + std::to_string(static_cast<int>(mode));
}

}  // namespace

// Works in two passes: it first picks the files, font and categories and splits them into pages,
// then draws and saves one page at a time. Problems found by validate do not stop it as long as
// one content file is readable. Returns 0 when all pages are saved, even with pictures missing,
// and 1 otherwise.
int runPreview(const fs::path& assets, const fs::path& out, const std::string& only) {
    ValidationReport report = validate(assets);
    const ContentFile* reference = nullptr;
    for (const ContentFile& f : report.files)
        if (f.readable && (!reference || f.language == "english")) reference = &f;
    if (!reference) {
        std::fprintf(stderr, "preview: %s has no readable content file\n", assets.string().c_str());
        return 1;
    }
    std::vector<fs::path> fonts;
    std::error_code ec;
    // With the error code, an absent font folder yields an empty loop rather than an exception,
    // and the check below reports it.
    for (const auto& e : fs::directory_iterator(assets / "Resources" / "Fonts", ec))
        if (e.path().extension() == ".ttf") fonts.push_back(e.path());
    // Directory order is unspecified, so sorting makes the choice of fonts.front() the same on
    // every run.
    std::sort(fonts.begin(), fonts.end());
    if (fonts.empty()) {
        std::fprintf(stderr, "preview: no font in %s (the sheet is written in the pack's own font)\n",
                     (assets / "Resources" / "Fonts").string().c_str());
        return 1;
    }

    // The reference language first, then the others in file order.
    std::vector<Language> languages;
    auto addLanguage = [&](const ContentFile& f) {
        Language l{f.language, {}};
        // The loop must go by reference, because the address of each element is stored. When a
        // file repeats a category name, emplace keeps the first.
        for (const auto& c : f.data.tasksData) l.categories.emplace(c.name, &c);
        languages.push_back(std::move(l));
    };
    addLanguage(*reference);
    for (const ContentFile& f : report.files)
        if (f.readable && &f != reference) addLanguage(f);

    std::vector<const TasksDictionary*> categories;
    for (const auto& c : reference->data.tasksData)
        if (only.empty() || c.name == only) categories.push_back(&c);
    if (categories.empty()) {
        std::string names;
        for (const auto& c : reference->data.tasksData) names += (names.empty() ? "" : ", ") + c.name;
        std::fprintf(stderr, "preview: no category \"%s\" in %s (it has %s)\n", only.c_str(),
                     reference->path.filename().string().c_str(), names.c_str());
        return 1;
    }

    // Pages break between categories once a sheet would grow past kMaxSheetHeight.
    const int nLanguages = static_cast<int>(languages.size());
    std::vector<std::vector<const TasksDictionary*>> pages(1);
    int height = kMargin;
    for (const TasksDictionary* c : categories) {
        const int h = categoryHeight(*c, nLanguages) + kMargin;
        // The check for an empty page lets a category that is too tall on its own still get a
        // page, which then exceeds the limit, and prevents blank pages.
        if (!pages.back().empty() && height + h > kMaxSheetHeight) {
            pages.emplace_back();
            height = kMargin;
        }
        pages.back().push_back(c);
        height += h;
    }

    const fs::path resources = assets / "Resources";
    const int cellH = cellHeight(nLanguages);
    size_t levels = 0, missing = 0;
    std::string written;
    for (size_t page = 0; page < pages.size(); ++page) {
        int pageHeight = kMargin;
        // This sum must match the steps by which `top` advances below, since anything drawn past
        // the bottom is clipped silently.
        for (const TasksDictionary* c : pages[page]) pageHeight += categoryHeight(*c, nLanguages) + kMargin;
        Sheet sheet(sheetWidth(), pageHeight, fonts.front().string());
        int top = kMargin;
        for (const TasksDictionary* c : pages[page]) {
            // The band: the category's key, its titles in every language, its size and mode.
            std::string titles;
            for (const Language& l : languages) {
                auto it = l.categories.find(c->name);
                titles += (titles.empty() ? "" : "  ·  ") + (it == l.categories.end() ? std::string("—") : it->second->localizedName);
            }
            const int innerW = sheetWidth() - 2 * kMargin;
            sheet.text(c->name, kMargin, top, innerW / 4, kBand - 12, 34, kInk, eng::TextAlignH::Left, 16);
            sheet.text(titles, kMargin + innerW / 4, top, innerW / 2, kBand - 12, 22, kQuiet, eng::TextAlignH::Left, 11);
            const std::string size = std::to_string(c->Levels.size()) + (c->Levels.size() == 1 ? " level" : " levels") + "  ·  " +
                                     (c->useMixedTypes ? std::string("mixed modes") : modeName(c->gameType));
            sheet.text(size, kMargin + 3 * innerW / 4, top, innerW / 4, kBand - 12, 22, kQuiet, eng::TextAlignH::Right, 11);

            for (size_t k = 0; k < c->Levels.size(); ++k) {
                // Level index 10 falls in column 2 of the second row, so x is 32 + 2 * 272 = 576.
                const int x = kMargin + static_cast<int>(k % kColumns) * (kCellWidth + kGap);
                const int y = top + kBand + static_cast<int>(k / kColumns) * (cellH + kGap);
                sheet.fill(x, y, kCellWidth, cellH, kCardEdge);
                // Painting the card 2 pixels smaller on each side leaves the first fill visible as
                // a border.
                sheet.fill(x + 2, y + 2, kCellWidth - 4, cellH - 4, kCard);

                const GameType mode = c->levelMode(k);
                const std::string stem = std::to_string(k + 1);
                // A name unsafe as a folder is drawn as missing pictures (validate names it).
                const fs::path folder = isSafeFileName(c->name) ? resources / c->name : fs::path();
                if (mode == GameType::FourImages) {
                    const char* suffixes[4] = {"", "_2", "_3", "_4"};
                    // The four pictures go left to right, then down: for level 3, 3.png and
                    // 3_2.png on top, 3_3.png and 3_4.png below. Each one that cannot be read
                    // counts separately.
                    for (int q = 0; q < 4; ++q)
                        missing += !sheet.picture(folder / (stem + suffixes[q] + ".png"), x + kPad + (q % 2) * (kQuarter + 8),
                                                  y + kPad + (q / 2) * (kQuarter + 8), kQuarter);
                } else {
                    missing += !sheet.picture(folder / (stem + ".png"), x + kPad, y + kPad, kPicture);
                }

                int line = y + kPad + kPicture + 12;
                const int lineW = kCellWidth - 2 * kPad;
                sheet.text(stem, x + kPad, line, lineW / 3, kTitleLine, 22, kInk);
                sheet.text(modeName(mode), x + kPad + lineW / 3, line, lineW - lineW / 3, kTitleLine, 17, kQuiet,
                           eng::TextAlignH::Right, 11);
                line += kTitleLine;
                for (const Language& l : languages) {
                    auto it = l.categories.find(c->name);
                    // A language may lack the category or have fewer levels than the reference.
                    // Testing both before indexing keeps the access in range, and the gap shows as
                    // a red dash.
                    const bool has = it != l.categories.end() && k < it->second->Levels.size();
                    sheet.text(l.name, x + kPad, line, kLanguageWidth - 4, kAnswerLine, 15, kQuiet, eng::TextAlignH::Left, 9);
                    sheet.text(has ? it->second->Levels[k].rightAnswer : std::string("—"), x + kPad + kLanguageWidth, line,
                               lineW - kLanguageWidth, kAnswerLine, 20, has ? kInk : kMissingInk, eng::TextAlignH::Left, 10);
                    line += kAnswerLine;
                }
                ++levels;
            }
            top += categoryHeight(*c, nLanguages) + kMargin;
        }
        const fs::path file = pagePath(out, page);
        // The error-code form does not throw; the outcome is not checked here, and the save that
        // follows reports whether the file could be written.
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        std::string error;
        if (!eng::savePngFile(file.string(), sheet.texture(), 6, &error)) {
            std::fprintf(stderr, "preview: %s\n", error.c_str());
            return 1;
        }
        written += (written.empty() ? "" : ", ") + file.string() + " (" + std::to_string(sheet.width()) + "x" +
                   std::to_string(sheet.height()) + ")";
    }
    std::printf("preview: %zu level%s of %zu categor%s in %d language%s: %s\n", levels, levels == 1 ? "" : "s", categories.size(),
                categories.size() == 1 ? "y" : "ies", nLanguages, nLanguages == 1 ? "" : "s", written.c_str());
    if (missing) std::printf("  %zu picture%s missing, drawn as red squares\n", missing, missing == 1 ? "" : "s");
    return 0;
}

}  // namespace content
