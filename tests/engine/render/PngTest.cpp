/*
 * Checks PNG decoding and encoding in memory, and loading and saving on disk. Input bytes come
 * from three sources: chunks assembled by hand for malformed files, libpng for formats the
 * engine's encoder is not asked for, and the encoder itself for round trips. Textures keep their
 * bottom row first while PNG files start with the top row, so comparisons with file data have to
 * turn the rows over. Failures are expected as an empty result plus a message, and where the cause
 * matters the message text is checked as well. The picture limits and the log's quiet switch
 * outlive a single call, so tests that change them put them back.
 */
#include "engine/render/Png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <optional>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The sizes are compared first because memcmp reads a.byteSize() bytes from both textures. A
// failed ASSERT leaves only this helper, not the test that called it.
void expectSamePixels(const eng::Texture& a, const eng::Texture& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.byteSize()));
}

class PngFiles : public ::testing::Test {
protected:
    // The process id and the test's name together give each test its own folder, so tests running
    // side by side in several processes do not disturb each other's files.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lexipic-png-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    // Runs after a failed assertion in the test body too, so the folder does not stay behind.
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// A chunk with its length and checksum, as a PNG file holds it.
std::vector<uint8_t> chunk(const char type[4], const std::vector<uint8_t>& body, uint32_t claimedLength = UINT32_MAX) {
    // UINT32_MAX stands for "use the real length". Any other value is written as given, which lets
    // a test announce more bytes than follow.
    const uint32_t length = claimedLength == UINT32_MAX ? static_cast<uint32_t>(body.size()) : claimedLength;
    std::vector<uint8_t> out = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    // The checksum covers the type and the body but not the four length bytes, hence the offset of
    // 4. A false length therefore still comes with a checksum that matches the bytes present.
    const uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4));
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(crc >> shift));
    return out;
}

// The signature and a header chunk for a picture of w x h, 8-bit RGBA.
std::vector<uint8_t> pngHead(uint32_t w, uint32_t h) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Width and height go high byte first: 8192 is 0x2000 and becomes 0, 0, 0x20, 0. The final
    // five bytes are depth 8, colour type 6 (RGBA), then compression, filter and interlacing, all
    // 0. With its framing the chunk takes 25 bytes, so the head is 33 bytes long.
    std::vector<uint8_t> ihdr = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                                 uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h), 8, 6, 0, 0, 0};
    auto c = chunk("IHDR", ihdr);
    out.insert(out.end(), c.begin(), c.end());
    return out;
}

// A PNG written by libpng itself in any colour type, bit depth and interlacing: `rows` are the
// file's rows, top first, packed as the format stores them.
struct Written {
    int w, h, colorType, depth;
    bool interlaced;
    // Samples under 8 bits share bytes, high bits first: four 2-bit greys fit in one byte, and
    // three 4-bit palette indices take two bytes with the last half unused.
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette = {};
    std::vector<png_byte> alphaOfPalette = {};
    // Optional, so that having no key differs from a key of black, whose values are all zero.
    std::optional<png_color_16> colourKey = {};
};
std::vector<uint8_t> writeWithLibpng(const Written& p) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands over its output in pieces, so the callback appends each one to the vector
    // passed as its io pointer. The lambda captures nothing, which is what lets it serve as a
    // plain C callback.
    png_set_write_fn(
        png, &out, [](png_structp s, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(s));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, p.w, p.h, p.depth, p.colorType, p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), static_cast<int>(p.palette.size()));
    // This list may be shorter than the palette; entries beyond it count as opaque. In the palette
    // case below only entry 0 has an alpha, 10, and entry 1 decodes with 255.
    if (!p.alphaOfPalette.empty())
        png_set_tRNS(png, info, p.alphaOfPalette.data(), static_cast<int>(p.alphaOfPalette.size()), nullptr);
    // Greyscale and RGB files use the same chunk for a single colour that is to be transparent, so
    // the alpha list is null here.
    if (p.colourKey) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16p>(&*p.colourKey));
    // Each file gets a compressed comment, so every decode of these files also has to step over a
    // chunk that holds no picture data. It is set before png_write_info, which puts it ahead of
    // the pixels.
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_zTXt;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("skipped unread");
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const auto& r : p.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    // Takes the whole rows once, also for an interlaced file: libpng splits them into passes
    // itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The texture's pixels in file order (top row first), as RGBA bytes.
std::vector<uint8_t> topFirst(const eng::Texture& t) {
    std::vector<uint8_t> out;
    // The last row in memory is the top of the picture, so counting down yields the file's order.
    for (int y = t.height() - 1; y >= 0; --y) {
        const uint8_t* row = t.data() + static_cast<size_t>(y) * t.width() * 4;
        out.insert(out.end(), row, row + t.width() * 4);
    }
    return out;
}

}  // namespace

TEST(Png, EveryColourTypeDecodesToRgbaAsStored) {
    // Becomes the key of the "colour key" case: pixel 1, 2, 3 matches and gets alpha 0 with its
    // colour kept, while 1, 2, 4 differs in one channel and stays opaque.
    png_color_16 key{};
    key.red = 1, key.green = 2, key.blue = 3;
    struct Case {
        const char* what;
        Written file;
        std::vector<uint8_t> rgba;  // top row first
    };
    // Small depths are spread over the full range: the 2-bit byte 0b00011011 holds 0, 1, 2, 3,
    // each multiplied by 85 to give 0, 85, 170, 255. The 4-bit bytes 0x01, 0x00 hold the indices
    // 0, 1, 0 and an unused half.
    const Case cases[] = {
        {"grey", {3, 1, PNG_COLOR_TYPE_GRAY, 8, false, {{0, 128, 255}}}, {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"grey of 2 bits", {4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {{0b00011011}}},
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"grey and alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {{40, 7, 200, 255}}}, {40, 40, 40, 7, 200, 200, 200, 255}},
        {"palette with transparency", {3, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {{0x01, 0x00}}, {{255, 0, 0}, {0, 0, 255}}, {10}},
         {255, 0, 0, 10, 0, 0, 255, 255, 255, 0, 0, 10}},
        {"16-bit colour keeps the high byte", {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}}},
         {0x12, 0xAB, 0xFF, 255}},
        {"colour key", {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {{1, 2, 3, 1, 2, 4}}, {}, {}, key}, {1, 2, 3, 0, 1, 2, 4, 255}},
        {"interlaced, two rows", {2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto t = eng::decodePng(writeWithLibpng(c.file), &error);
        ASSERT_TRUE(t) << error;
        EXPECT_EQ(t->width(), c.file.w);
        EXPECT_EQ(t->height(), c.file.h);
        EXPECT_EQ(topFirst(*t), c.rgba);
    }
}

// Files that used to hang, freeze or leak the game: each is refused at once, on its first bytes.
TEST(Png, HostileFilesAreRefusedWithoutDecodingThem) {
    auto cutAfterText = pngHead(4, 4);
    auto text = chunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'e', 'l', 'l', 'o'});
    cutAfterText.insert(cutAfterText.end(), text.begin(), text.end());
    // Signature and header take 33 bytes; the text chunk has 13 bytes of body and 12 of framing,
    // so 58 means the file ends exactly on a chunk boundary.
    ASSERT_EQ(cutAfterText.size(), 58u);
    auto overrun = pngHead(4, 4);
    // Announces 100000 bytes but holds 3, so skipping by the announced length would leave the
    // buffer.
    auto big = chunk("tEXt", {'a', 0, 'b'}, 100000);
    overrun.insert(overrun.end(), big.begin(), big.end());
    std::vector<uint8_t> bmp = {'B', 'M', 54, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 1, 0, 32, 0};
    bmp.resize(54);
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"/>)";
    // Decoded as RGBA this would need 8192 * 8192 * 4 bytes, 256 MB, yet the file itself is tiny.
    auto huge = pngHead(8192, 8192);
    auto idat = chunk("IDAT", {0x78, 0x01});
    huge.insert(huge.end(), idat.begin(), idat.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"cut right after a text chunk", cutAfterText, "truncated"},
        {"a chunk running past the end", overrun, "truncated"},
        {"a BMP header", bmp, "not a PNG picture"},
        {"an SVG", std::vector<uint8_t>(svg.begin(), svg.end()), "not a PNG picture"},
        {"8192 x 8192", huge, "8192x8192 pixels is refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(eng::decodePng(c.bytes, &error));
        // The reason matters as much as the refusal: the huge picture also lacks usable pixel
        // data, so only the message shows that its size was what stopped it.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(Png, ThePixelLimitIsASettingCheckedOnTheHeader) {
    // Kept so the limits can be restored for later tests in the same process. After the first
    // change only EXPECT checks follow, so a failure does not skip the restoring call.
    const eng::PictureLimits defaults = eng::pictureLimits();
    EXPECT_LE(defaults.maxPixels * 4, size_t{16} << 20) << "a decoded picture stays under 16 MB";
    auto bytes = eng::encodePng(*rendertest::detailed(100, 50, true));
    ASSERT_TRUE(eng::decodePng(bytes));
    // The picture has 100 * 50 = 5000 pixels, one more than allowed, while both sides stay within
    // their limit.
    eng::setPictureLimits({defaults.maxSide, 4999});
    std::string error;
    EXPECT_FALSE(eng::decodePng(bytes, &error));
    EXPECT_NE(error.find("100x50 pixels is refused (at most 4999 pixels)"), std::string::npos) << error;
    // Now the pixel count is fine and the width of 100 exceeds the side limit by one, so the two
    // limits are tested apart.
    eng::setPictureLimits({99, defaults.maxPixels});
    EXPECT_FALSE(eng::decodePng(bytes));
    eng::setPictureLimits(defaults);
    EXPECT_TRUE(eng::decodePng(bytes));
}

TEST(Png, RoundTripKeepsEveryPixel) {
    struct Case {
        const char* what;
        std::shared_ptr<eng::Texture> picture;
        int level;
    };
    // The single pixel with alpha 40 must return its exact colour, which would be lost if colours
    // were scaled by alpha on the way. The opaque pictures must come back with alpha 255 in each
    // pixel.
    const Case cases[] = {
        {"alpha, level 2", rendertest::detailed(97, 61, true), 2},
        {"opaque, written as RGB", rendertest::detailed(64, 33, false), 2},
        {"level 0", rendertest::detailed(16, 16, true), 0},
        {"level 9", rendertest::detailed(16, 16, false), 9},
        {"one pixel", rendertest::solid(1, 1, {10, 20, 30, 40}), 1},
        {"transparent black", rendertest::solid(5, 3, {0, 0, 0, 0}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        std::vector<uint8_t> bytes = eng::encodePng(*c.picture, c.level, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        auto back = eng::decodePng(bytes, &error);
        ASSERT_TRUE(back) << error;
        expectSamePixels(*c.picture, *back);
    }
}

// Read back with SDL_image instead of the engine's decoder: a row order wrong in both encoder and
// decoder would cancel out in a round trip and go unnoticed.
TEST(Png, FilesAreTopRowFirstLikeEveryOtherProgram) {
    // Red at the texture's top-left (y-up: x 0, y h-1), blue at the bottom-left.
    auto t = eng::Texture::create(2, 2);
    t->setPixel32(0, 1, {255, 0, 0, 255});
    t->setPixel32(0, 0, {0, 0, 255, 255});
    std::vector<uint8_t> bytes = eng::encodePng(*t);
    // The final 1 makes SDL_image close the stream. The stream only points into bytes, which
    // therefore has to stay alive during the load.
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    ASSERT_TRUE(s) << IMG_GetError();
    // The file may load in another pixel layout; RGBA32 fixes the byte order as red, green, blue,
    // alpha, so index 0 is red and index 2 is blue.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const uint8_t* first = static_cast<const uint8_t*>(rgba->pixels);  // the file's first (top) row
    EXPECT_EQ(first[0], 255);
    EXPECT_EQ(first[2], 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
}

TEST(Png, BadBytesGiveAnErrorNotACrash) {
    std::vector<uint8_t> good = eng::encodePng(*rendertest::detailed(40, 30, true));
    // The cases below cut at bytes 8, 20 and 40 and alter bytes from 40 on, so a shorter file
    // would make them meaningless.
    ASSERT_GT(good.size(), 100u);
    auto bigHeader = good;
    // IHDR width and height of 100000 x 100000.
    for (int i : {16, 20}) {
        // Width starts at byte 16, after the 8-byte signature and the chunk's length and type, and
        // height follows at 20. The four bytes form 0x000186A0, which is 100000.
        bigHeader[i] = 0;
        bigHeader[i + 1] = 0x01;
        bigHeader[i + 2] = 0x86;
        bigHeader[i + 3] = 0xA0;
    }
    auto flipped = good;
    // Signature and header end at byte 32 and stay whole, so the damage lies in what follows them.
    // The XOR value is not zero, so each byte touched really changes.
    for (size_t i = 40; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The cuts fall right after the signature (8), between width and height (20), and seven bytes
    // into the chunk after the header (40).
    const Case cases[] = {
        {"empty", {}},
        {"garbage", std::vector<uint8_t>(300, 0x42)},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"truncated after header", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"truncated half-way", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"corrupted data", flipped},
        {"huge dimensions", bigHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto t = eng::decodePng(c.bytes.data(), c.bytes.size(), &error);
        EXPECT_FALSE(t);
        EXPECT_FALSE(error.empty());
    }
    // A null pointer is refused even with a length that is not zero, and the error argument may be
    // left out.
    EXPECT_FALSE(eng::decodePng(nullptr, 10));
}

TEST(Png, EncodingAnEmptyTextureIsRefused) {
    std::string error;
    // A width of 0 is enough for refusal although the height is 5; an empty byte vector signals
    // the failure.
    EXPECT_TRUE(eng::encodePng(eng::Texture(0, 5), 2, &error).empty());
    EXPECT_FALSE(error.empty());
}

TEST_F(PngFiles, SaveThenLoadFromDisk) {
    auto picture = rendertest::detailed(33, 21, true);
    std::string error;
    ASSERT_TRUE(eng::savePngFile(path("mask.png"), *picture, 2, &error)) << error;
    auto back = eng::loadPngFile(path("mask.png"), &error);
    ASSERT_TRUE(back) << error;
    // The loaded texture is named after the file alone, without its folder.
    EXPECT_EQ(back->name(), "mask.png");
    expectSamePixels(*picture, *back);
}

TEST_F(PngFiles, MissingOrDamagedFilesAreReported) {
    std::string error;
    EXPECT_FALSE(eng::loadPngFile(path("none.png"), &error));
    EXPECT_NE(error.find("none.png"), std::string::npos);
    ASSERT_TRUE(eng::files::writeAtomic(path("bad.png"), std::string_view("not a picture")));
    // Emptied so that the text examined next can only come from the second load.
    error.clear();
    EXPECT_FALSE(eng::loadPngFile(path("bad.png"), &error));
    EXPECT_NE(error.find("bad.png"), std::string::npos);
}

// Covers two ways of failing: a picture that cannot be encoded, aimed at the existing file, and a
// valid picture aimed at a folder that does not exist. The first must not truncate or replace what
// is on disk.
TEST_F(PngFiles, AFailedSaveLeavesTheOldFileWhole) {
    auto picture = rendertest::detailed(8, 8, false);
    ASSERT_TRUE(eng::savePngFile(path("keep.png"), *picture));
    // Quiet applies to the whole log. The checks until it is switched off again are EXPECTs, so a
    // failing one cannot leave later tests silent.
    eng::log::setQuiet(true);
    std::string error;
    EXPECT_FALSE(eng::savePngFile(path("keep.png"), eng::Texture(0, 0), 2, &error));
    EXPECT_FALSE(eng::savePngFile(path("no-folder/x.png"), *picture, 2, &error));
    eng::log::setQuiet(false);
    auto back = eng::loadPngFile(path("keep.png"));
    ASSERT_TRUE(back);
    expectSamePixels(*picture, *back);
}
