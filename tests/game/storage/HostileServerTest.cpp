// The remote storage against a hostile content server (scripted, on loopback): every bad answer ends
// in a failed entry or an empty content text with a clear log line, within the limits' time, never a
// crash, a hang, or a file outside the picture cache.
#include <gtest/gtest.h>
#include <zlib.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>

#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "engine/render/Png.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "game/storage/PictureCheck.h"
#include "game/storage/RemoteStorage.h"
#include "tests/game/storage/RemoteFixture.h"
#include "tests/support/ScriptedServer.h"

namespace {

using remote_test::filesBelow;
using remote_test::runUntil;
using remote_test::settle;
using Shape = test::Reply::Shape;

// Has no behaviour of its own; it is the component on which the tests start the storage's tasks.
class HostileTaskOwner : public eng::Component {
    ENG_COMPONENT(HostileTaskOwner)
};

// Reply bodies are strings. Building from the range keeps zero bytes, which picture data contains.
std::string text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

std::string pngOf(int side) { return text(eng::encodePng(*eng::Texture::create(side, side))); }

// A small PNG whose header claims `w` x `h` (checksum fixed, as a hostile server would).
std::string pngClaiming(uint32_t w, uint32_t h) {
    // Starts from a real 2x2 picture, so everything except the claimed size stays well formed.
    std::string bytes = pngOf(2);
    // Writes the number with its highest byte first, as PNG stores it: 60000 is 0xEA60 and becomes
    // 00 00 EA 60.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (24 - 8 * i));
    };
    // The width follows 8 bytes of signature, 4 of chunk length and 4 of chunk type, hence offset
    // 16; the height comes 4 bytes later.
    put(16, w);
    put(20, h);
    // Has to come after both sizes are written. The checksum covers the chunk's type and its 13
    // data bytes, 17 bytes from offset 12, and is stored right behind them at 29.
    put(29, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()) + 12, 17)));
    return bytes;
}

std::string jpegOf(int side) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 40, 160, 90));
    // The memory stream can't grow, so the buffer must be larger than any picture asked for here.
    std::vector<char> buf(1 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
    // The 0 keeps the stream open after saving, because its position is still needed to learn how
    // many bytes were written.
    IMG_SaveJPG_RW(s, rw, 0, 90);
    const auto size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return {buf.data(), static_cast<size_t>(size)};
}

// The constructor's body runs once all members are built, so the server and the harness already
// exist when the route and the owner object are set up.
class HostileServer : public ::testing::Test {
protected:
    HostileServer() {
        server.route("/index.html", {.body = "hi"});
        owner = eng::World::get().create("Owner")->addComponent<HostileTaskOwner>();
        // 1 << 20 is the 1048576 that the expected log lines name; changing it means changing
        // those texts too.
        limits.maxPictureBytes = limits.maxContentBytes = 1 << 20;
        // This and the next figure are small so that slow answers are given up well within the
        // five seconds the picture test allows.
        limits.minBytesPerSecond = 512;
        limits.slowSeconds = 1;
        limits.checkTimeoutMs = 2000;
    }

    // Each call builds a new storage, with the owner set before it is handed out. The content
    // address and the check address both point at the scripted server.
    std::unique_ptr<RemoteStorage> storage() {
        auto s = std::make_unique<RemoteStorage>(server.url("/"), server.url("/index.html"), limits);
        s->setOwner(owner);
        return s;
    }

    test::ScriptedServer server;
    test::Harness h;
    // Not owned by the fixture: it belongs to the object created in the world.
    HostileTaskOwner* owner = nullptr;
    RemoteLimits limits;
};

TEST_F(HostileServer, BadPicturesFailTheirEntryAndLeaveNothingCached) {
    std::string cut = pngOf(64);
    // A PNG's end chunk takes 12 bytes. Removing 7 leaves the image data whole and breaks only
    // that last chunk, which is what the expected log line speaks of.
    cut.resize(cut.size() - 7);
    std::string garbage(5000, '\0');
    // Gives the same bytes on every run: 0, 138, 25 and so on. With a first byte of 0 the body can
    // match neither the PNG nor the JPEG signature.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char(i * 7919 % 251);
    const std::string page = "<html><body>Welcome to our shop</body></html>";
    struct Case {
        const char* name;
        test::Reply reply;
        std::string logged;
    } cases[] = {
        {"endless body", {.shape = Shape::Endless}, "larger than 1048576 bytes"},
        {"slow body", {.body = pngOf(32), .shape = Shape::Slow, .slowMs = 300}, "too slow"},
        {"60000x60000 PNG header", {.body = pngClaiming(60000, 60000)}, "60000x60000 pixels is larger than the game decodes"},
        {"garbage bytes", {.body = garbage}, "not a PNG or JPEG picture"},
        {"a web page", {.contentType = "text/html", .body = page}, "not a PNG or JPEG picture"},
        {"body shorter than announced", {.body = pngOf(16).substr(0, 40), .shape = Shape::Truncated, .announced = 400},
         "isnetworkerr=true"},
        {"PNG cut short", {.body = cut}, "ends before its end chunk"},
        {"server error with a picture", {.status = 500, .body = pngOf(16)}, "HTTP 500"},
    };
    // The same address gets a new reply for each case and is asked through a new storage.
    for (const Case& c : cases) {
        server.route("/pictures/Animals/1.png", c.reply);
        auto s = storage();
        // Empty until the callback runs, which tells "not answered yet" apart from the expected
        // false.
        std::optional<bool> result;
        const auto started = std::chrono::steady_clock::now();
        owner->startTask(s->prepareGameResources({{ResourceType::task_picture, "Animals", "1"}}, [&](bool ok) { result = ok; }));
        // Must hold before *result is read, since reading an empty optional is undefined. A
        // storage that never calls back ends the test here.
        ASSERT_TRUE(runUntil(h, [&] { return result.has_value(); }, 10)) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name;
        EXPECT_FALSE(*result) << c.name;
        EXPECT_TRUE(h.logged(c.logged)) << c.name << ": " << c.logged;
        // Comes before the folder is listed, so that a file written after the callback would be
        // noticed too.
        ASSERT_TRUE(settle(h)) << c.name;
        EXPECT_TRUE(filesBelow(h.dataDir() + "/Resources").empty()) << c.name;
    }
}

// A picture is cached as PNG whatever the server sent: a PNG as received, a JPEG decoded and encoded.
TEST_F(HostileServer, PicturesAreCachedAsPng) {
    const std::string png = pngOf(20), jpeg = jpegOf(20);
    server.route("/pictures/Animals/1.png", {.body = png});
    // The address ends in .png although a JPEG is served, so the name tells nothing about the real
    // format.
    server.route("/pictures/Animals/2.png", {.contentType = "image/jpeg", .body = jpeg});
    auto s = storage();
    std::optional<bool> result;
    owner->startTask(s->prepareGameResources({{ResourceType::task_picture, "Animals", "1"}, {ResourceType::task_picture, "Animals", "2"}},
                                             [&](bool ok) { result = ok; }));
    ASSERT_TRUE(runUntil(h, [&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    const std::string folder = h.dataDir() + "/Resources/Pictures/Animals/";
    EXPECT_EQ(text(*eng::files::readBytes(folder + "1.png")), png) << "a PNG is kept byte for byte";
    const auto converted = *eng::files::readBytes(folder + "2.png");
    // The converted picture is judged by format and width only: JPEG is lossy, so there are no
    // exact pixels to expect.
    EXPECT_EQ(inspectPicture(converted).format, PictureFormat::Png);
    auto sprite = s->getTaskPictureSprite("Animals/2");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture()->width(), 20);
}

// Names from the content that would reach outside the cache are refused before any request.
TEST_F(HostileServer, PathTraversalNamesAreRefusedWithoutARequest) {
    // The process id keeps the name unique, so a file left by another run can't make the existence
    // checks below fail.
    const std::string outside = "lexipic-escape-" + std::to_string(::getpid());
    // The first two rows aim at the same place. From Resources/Pictures, three steps up lead past
    // Resources and the data folder to the folder above it; from Resources/Pictures/Animals it
    // takes four. The others try an absolute path, a backslash, a line break and a query sign.
    const std::vector<GameResourceMeta> list = {
        {ResourceType::task_picture, "../../../" + outside, "1"},
        {ResourceType::task_picture, "Animals", "../../../../" + outside},
        {ResourceType::category_icon, "/tmp", "icon"},
        {ResourceType::flag_icon, "../" + outside},
        {ResourceType::subcategory_icon, "..\\" + outside},
        {ResourceType::subcategory_icon, "a\nb"},
        {ResourceType::task_picture, "Animals?x=", "1"},
    };
    for (const auto& entry : list) {
        server.route("/pictures/" + outside + "/1.png", {.body = pngOf(4)});
        auto s = storage();
        std::optional<bool> result;
        owner->startTask(s->prepareGameResources({entry}, [&](bool ok) { result = ok; }));
        ASSERT_TRUE(runUntil(h, [&] { return result.has_value(); })) << entry.ToString();
        EXPECT_FALSE(*result) << entry.ToString();
        EXPECT_TRUE(h.logged("is not prepared:")) << entry.ToString();
    }
    ASSERT_TRUE(settle(h));
    // Zero includes /index.html, so a refused name doesn't even cause the connection check.
    EXPECT_EQ(server.totalRequests(), 0);
    EXPECT_TRUE(filesBelow(h.dataDir() + "/Resources").empty());
    // Looks in the data folder and two levels above it, which includes the place the first two
    // rows aim at. The Resources folder is covered by the listing before.
    for (const std::string& dir : {h.dataDir(), h.dataDir() + "/..", h.dataDir() + "/../.."})
        EXPECT_FALSE(eng::files::exists(dir + "/" + outside)) << dir;
}

TEST_F(HostileServer, BadContentFileAnswersGiveAnEmptyText) {
    // The 404 and 500 rows carry complete JSON, so an empty result there comes from the status and
    // not from an unreadable body. The last row announces 9000 bytes and sends 7.
    struct Case {
        const char* name;
        test::Reply reply;
        std::string logged;
    } cases[] = {
        {"missing, with an error body", {.status = 404, .contentType = "application/json", .body = R"({"error": "no such file"})"}, "HTTP 404"},
        {"server error, with a body", {.status = 500, .body = R"({"tasksData": []})"}, "HTTP 500"},
        {"endless", {.shape = Shape::Endless}, "larger than 1048576 bytes"},
        {"slow", {.body = std::string(4000, '{'), .shape = Shape::Slow, .slowMs = 300}, "too slow"},
        {"cut short", {.body = "{\"tasks", .shape = Shape::Truncated, .announced = 9000}, "could not be fetched"},
    };
    for (const Case& c : cases) {
        server.route("/details/english.json", c.reply);
        auto s = storage();
        // An optional, because the empty text expected here would otherwise look the same as no
        // answer yet.
        std::optional<std::string> got;
        owner->startTask(s->prepareLocalizedData([&](std::string t) { got = std::move(t); }));
        ASSERT_TRUE(runUntil(h, [&] { return got.has_value(); })) << c.name;
        EXPECT_EQ(*got, "") << c.name;
        EXPECT_TRUE(h.logged(c.logged)) << c.name << ": " << c.logged;
    }
    // A language that is no safe name is not asked for at all.
    eng::Prefs::setString("language", "../../etc/passwd");
    auto s = storage();
    std::optional<std::string> got;
    // Taken before the call, as the cases above have already asked for this file.
    const int before = server.requests("/details/english.json");
    owner->startTask(s->prepareLocalizedData([&](std::string t) { got = std::move(t); }));
    ASSERT_TRUE(runUntil(h, [&] { return got.has_value(); }));
    EXPECT_EQ(*got, "");
    EXPECT_TRUE(h.logged("refused"));
    // If the cases above asked for the content 5 times, the total must still be the check requests
    // plus 5. One more request to any address other than /index.html would make the left side
    // larger.
    EXPECT_EQ(server.totalRequests(), server.requests("/index.html") + before) << "only the checks were asked";
}

}  // namespace
