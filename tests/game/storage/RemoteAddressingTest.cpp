// Addresses and cache paths of the remote storage, and the names from content it accepts; the checks
// of a picture's bytes before they are kept or decoded.
#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "game/storage/BuildUrl.h"
#include "game/storage/PictureCheck.h"
#include "game/storage/RemoteStorage.h"
#include "tests/support/Harness.h"

namespace {

TEST(BuildUrl, JoinsTrimsAndEscapes) {
    // The first non-empty part is the base and keeps its escapes: "already%20escaped" stays as it
    // is, while "100%" in a later part becomes "100%25". Later parts lose outer slashes and
    // spaces, and empty ones add no slash. Letters outside ASCII are escaped byte by byte in
    // UTF-8, so ü becomes %C3%BC.
    struct Case {
        std::vector<std::string_view> parts;
        // No value means that the parts give no absolute address: the scheme or the host is
        // missing, or the host contains a space.
        std::optional<std::string> url;
    } cases[] = {
        {{"http://h:8080/game", "details", "english.json"}, "http://h:8080/game/details/english.json"},
        {{"http://h:8080/game/", "details", "english.json"}, "http://h:8080/game/details/english.json"},
        {{"http://h:8080/game//", "/details/", " english.json "}, "http://h:8080/game/details/english.json"},
        {{"http://h:8080", "index.html"}, "http://h:8080/index.html"},
        {{"http://h:8080/", "index.html"}, "http://h:8080/index.html"},
        {{"http://h", "", "pictures", "", "A", "1.png"}, "http://h/pictures/A/1.png"},
        {{"http://h", "/"}, "http://h"},
        {{"https://h/x", "pictures", "Wild animals", "1.png"}, "https://h/x/pictures/Wild%20animals/1.png"},
        {{"http://h", "Früchte", "7_2.png"}, "http://h/Fr%C3%BCchte/7_2.png"},
        {{"http://h", "a\"b<c>{d}|e^f`g\\h"}, "http://h/a%22b%3Cc%3E%7Bd%7D%7Ce%5Ef%60g%5Ch"},
        {{"http://h/already%20escaped", "100%"}, "http://h/already%20escaped/100%25"},
        {{"http://h", "a!$&'()*+,;=:@-._~b"}, "http://h/a!$&'()*+,;=:@-._~b"},
        // Not absolute: nothing to ask.
        {{"content/", "details"}, std::nullopt},
        {{"", "http://h"}, "http://h"},
        {{"http://", "x"}, std::nullopt},
        {{"://h", "x"}, std::nullopt},
        {{"http://bad host/", "x"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The brackets make empty parts and outer spaces visible in a failure message.
        std::string shown;
        for (auto p : c.parts) shown += "[" + std::string(p) + "]";
        EXPECT_EQ(Common::BuildUrl(c.parts), c.url) << shown;
    }
}

TEST(RemoteNames, OnlySafeSingleNamesBecomePathsOrAddresses) {
    // Two dots are refused as a whole name but allowed inside one, as in "a..b". Outer spaces are
    // refused, and BuildUrl would trim them, so address and file name would differ. The last name
    // is given with its length, because a plain literal would end at the zero byte.
    struct Case {
        std::string name;
        bool safe;
    } cases[] = {
        {"Animals", true},     {"Wild animals", true}, {"Früchte", true},  {"7_2", true},    {"a..b", true},
        {"..", false},         {".", false},           {"", false},        {"../x", false},  {"a/b", false},
        {"/etc", false},       {"a\\b", false},        {"a\nb", false},    {"a\x01", false}, {" lead", false},
        {"trail ", false},     {"what?", false},       {"a#b", false},     {"100%", false},  {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a reason left from an earlier refusal can't be taken for
        // this one's.
        std::string why;
        EXPECT_EQ(RemoteStorage::isSafeRemoteName(c.name, &why), c.safe) << "\"" << c.name << "\"";
        // The reason is filled in exactly when the name is refused.
        EXPECT_EQ(why.empty(), c.safe) << "\"" << c.name << "\": " << why;
    }
}

TEST(RemoteNames, EntriesAreLocatedInTheCacheAndOnTheServer) {
    test::Harness h;  // a temporary persistent data folder
    // Built after the harness, because its cache paths lie in the harness's data folder. No owner
    // is set and no task started: locate works out the address and the path by itself.
    RemoteStorage storage("http://127.0.0.1:9/game/", "http://127.0.0.1:9/check");
    EXPECT_EQ(storage.picturesDataPath, h.dataDir() + "/Resources/Pictures");
    EXPECT_EQ(storage.detailsDataPath, h.dataDir() + "/Resources/Details");
    // Task pictures and category icons lie in a folder named after the category, flags and
    // subcategory icons directly in Details. The space in "Wild animals" is escaped in the address
    // but kept in the file path.
    struct Case {
        GameResourceMeta entry;
        std::string url, file;  // empty: refused
    } cases[] = {
        {{ResourceType::task_picture, "Wild animals", "7"}, "http://127.0.0.1:9/game/pictures/Wild%20animals/7.png",
         "/Resources/Pictures/Wild animals/7.png"},
        {{ResourceType::task_picture, "Pairs", "7_2"}, "http://127.0.0.1:9/game/pictures/Pairs/7_2.png", "/Resources/Pictures/Pairs/7_2.png"},
        {{ResourceType::category_icon, "Quiz", "icon"}, "http://127.0.0.1:9/game/pictures/Quiz/icon.png", "/Resources/Pictures/Quiz/icon.png"},
        {{ResourceType::flag_icon, "german"}, "http://127.0.0.1:9/game/details/german.png", "/Resources/Details/german.png"},
        {{ResourceType::subcategory_icon, "nature"}, "http://127.0.0.1:9/game/details/nature.png", "/Resources/Details/nature.png"},
        {{ResourceType::task_picture, "../../..", "7"}, "", ""},
        {{ResourceType::task_picture, "Animals", "../saves"}, "", ""},
        {{ResourceType::task_picture, "7"}, "", ""},  // no category
        {{ResourceType::flag_icon, "../../saves"}, "", ""},
        {{ResourceType::subcategory_icon, "/etc/passwd"}, "", ""},
    };
    // Not const, because locate writes Url and FilePath into the entry it is given.
    for (Case& c : cases) {
        std::string why;
        const bool located = storage.locate(c.entry, &why);
        EXPECT_EQ(located, !c.url.empty()) << c.entry.ToString() << " " << why;
        // A refused entry must keep both fields empty, so that no half-built address or path is
        // left for a caller to use.
        EXPECT_EQ(c.entry.Url, c.url) << c.entry.ToString();
        EXPECT_EQ(c.entry.FilePath, c.file.empty() ? "" : h.dataDir() + c.file) << c.entry.ToString();
        EXPECT_EQ(why.empty(), located) << c.entry.ToString();
    }
    // The name is fine here, but the base has no scheme, so there is no absolute address to build.
    // The reason argument can be left out.
    RemoteStorage notAbsolute("content.example.com/game", "");
    GameResourceMeta entry(ResourceType::flag_icon, "german");
    EXPECT_FALSE(notAbsolute.locate(entry));
}

std::vector<uint8_t> png(int w, int h) { return eng::encodePng(*eng::Texture::create(w, h)); }

// A PNG's header chunk claiming another size (with its checksum fixed), as a hostile server sends.
std::vector<uint8_t> pngClaiming(uint32_t w, uint32_t h) {
    // The image data stays that of a 2x2 picture. The 4096x4096 row still passes, which shows that
    // the inspection goes by the header and the chunks and doesn't compare the claimed size with
    // the pixels.
    std::vector<uint8_t> bytes = png(2, 2);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    put(16, w);
    put(20, h);
    // Computed last, over the changed sizes. With the old checksum the picture would be refused as
    // damaged, and the size limits would not be what is tested.
    put(29, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), bytes.data() + 12, 17)));
    return bytes;
}

TEST(PictureCheck, WholePicturesWithinTheCapPass) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        PictureFormat format;
        bool ok;
    };
    std::vector<uint8_t> truncated = png(64, 64);
    // Leaves 7 of the end chunk's 12 bytes, so the image data itself is still complete.
    truncated.resize(truncated.size() - 5);
    std::vector<uint8_t> flipped = png(64, 64);
    // Changes one bit and keeps the length, so unlike the row before nothing is missing from the
    // end.
    flipped[flipped.size() / 2] ^= 0x40;
    std::vector<uint8_t> signature = png(4, 4);
    // The 8 signature bytes are enough to name the format but not to pass: format tells what the
    // bytes begin as, ok() whether the picture is acceptable.
    signature.resize(8);
    std::vector<uint8_t> trailing = png(8, 8);
    trailing.insert(trailing.end(), {'x', 'y'});
    // The smallest chain of segments needed here: start marker, a 4-byte application segment, the
    // frame header, the scan header and the end marker. A segment's length counts its own two
    // bytes. The frame header stores the height (32) before the width (48), at bytes 13 to 16.
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 'J', 'F', 0xFF, 0xC0, 0, 11, 8, 0, 32, 0, 48, 1, 1, 0x11, 0,
                                       0xFF, 0xDA, 0, 2, 0xFF, 0xD9};
    std::vector<uint8_t> hugeJpeg = jpeg;
    hugeJpeg[13] = 0xEA, hugeJpeg[14] = 0x60, hugeJpeg[15] = 0xEA, hugeJpeg[16] = 0x60;  // 60000x60000
    // Drops the two bytes of the end marker.
    std::vector<uint8_t> cutJpeg(jpeg.begin(), jpeg.end() - 2);
    const std::string html = "<html><body>Not here</body></html>";
    // 4096x4096 is over 16 million pixels and passes, while 9000x1 has only 9000 and fails: the
    // longest side is limited separately from the pixel count.
    const Case cases[] = {
        {"png", png(512, 512), PictureFormat::Png, true},
        {"png with bytes after its end", trailing, PictureFormat::Png, true},
        {"png at the cap", pngClaiming(4096, 4096), PictureFormat::Png, true},
        {"png of 60000x60000", pngClaiming(60000, 60000), PictureFormat::Png, false},
        {"png of 9000x1", pngClaiming(9000, 1), PictureFormat::Png, false},
        {"png of 0x5", pngClaiming(0, 5), PictureFormat::Png, false},
        {"truncated png", truncated, PictureFormat::Png, false},
        {"damaged png", flipped, PictureFormat::Png, false},
        {"png signature alone", signature, PictureFormat::Png, false},
        {"jpeg", jpeg, PictureFormat::Jpeg, true},
        {"jpeg of 60000x60000", hugeJpeg, PictureFormat::Jpeg, false},
        {"jpeg without its end", cutJpeg, PictureFormat::Jpeg, false},
        {"html", std::vector<uint8_t>(html.begin(), html.end()), PictureFormat::None, false},
        {"nothing", {}, PictureFormat::None, false},
    };
    for (const Case& c : cases) {
        const PictureHeader h = inspectPicture(c.bytes);
        EXPECT_EQ(h.ok(), c.ok) << c.name << ": " << h.problem;
        EXPECT_EQ(h.format, c.format) << c.name;
    }
    // Unequal sides, so that a mix-up of width and height would show.
    EXPECT_EQ(inspectPicture(png(512, 300)).width, 512);
    EXPECT_EQ(inspectPicture(png(512, 300)).height, 300);
    EXPECT_EQ(inspectPicture(jpeg).width, 48);
    EXPECT_EQ(inspectPicture(jpeg).height, 32);
    // Each limit is lowered alone, just below what the picture needs: side 64 against 63, then
    // 4096 pixels against 4032.
    EXPECT_FALSE(inspectPicture(png(64, 64), {.maxSide = 63}).ok());
    EXPECT_FALSE(inspectPicture(png(64, 64), {.maxPixels = 64 * 63}).ok());
}

}  // namespace
