/*
 * Builds a throwaway content pack on disk, has the content tool turn it into the server layout,
 * and gives tests two ways to serve the result. Constructing a ContentPack does the whole job: it
 * writes the JSON files and pictures, runs the tool as a separate process, and records the output
 * folder only once the tool has succeeded. That folder then goes to an NginxServer, or to
 * routeFolder, which loads its files into a ScriptedServer's routes. A failed export or server
 * start is added to the running test as a non-fatal failure, so the test body carries on.
 */
#include "tests/support/ContentServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "game/storage/BuildUrl.h"
#include "tests/support/ScriptedServer.h"

namespace fs = std::filesystem;

namespace test {
namespace {

// Creates the parent folders first, so a picture in a category's folder can be written without
// preparing that folder.
void writeFile(const fs::path& path, const void* data, size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string readText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

int unusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port asks bind for a port of the system's choice, and getsockname below reads
    // back which one it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

void routeFolder(ScriptedServer& server, const std::string& folder, const std::string& prefix) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), folder).string();
        // The dummy host makes this a whole URL for BuildUrl. Its 8 characters are cut off again
        // below, leaving the request target, which ScriptedServer compares exactly as sent.
        const std::string url = *Common::BuildUrl({"http://h", prefix, relative});
        std::ifstream f(entry.path(), std::ios::binary);
        std::string body{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        const std::string ext = entry.path().extension().string();
        server.route(url.substr(std::string("http://h").size()),
                     {.contentType = ext == ".png" ? "image/png" : ext == ".json" ? "application/json" : "text/html", .body = body});
    }
}

std::vector<uint8_t> ContentPack::picture(int seed, int side) {
    auto texture = eng::Texture::create(side, side);
    // The unsigned product wraps, and its low 24 bits differ between seeds because the multiplier
    // is odd. Seed 1 gives colour a = (177, 121, 55) and b = (78, 134, 90), one on either side of
    // the diagonal.
    const uint32_t h = static_cast<uint32_t>(seed) * 2654435761u;
    const eng::Rgba8 a{uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), 255}, b{uint8_t(255 - a.r), uint8_t(255 - a.g), 90, 255};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) texture->setPixel32(x, y, x > y ? a : b);
    return eng::encodePng(*texture);
}

ContentPack::ContentPack(LocalizationData content, std::vector<std::string> languages) {
    const fs::path root = assets();
    const std::string text = writeLocalizationData(content);
    int seed = 1;
    auto picture = [&](const fs::path& path) {
        // The shared counter gives each picture of the pack its own seed, so a test that receives
        // the wrong picture can tell.
        const auto png = ContentPack::picture(seed++);
        writeFile(root / "Resources" / path, png.data(), png.size());
    };
    for (const std::string& language : languages) {
        writeFile(root / "StreamingAssets" / (language + ".json"), text.data(), text.size());
        picture(language + ".png");
    }
    for (const auto& group : content.subCategories) picture(group.iconName + ".png");
    for (const auto& category : content.tasksData) {
        bool icon = false;
        for (size_t k = 0; k < category.Levels.size(); ++k) {
            // Levels are indexed from 0 but their pictures are named from 1: k = 0 writes 1.png,
            // and a FourImages level adds 1_2.png, 1_3.png and 1_4.png.
            const std::string n = std::to_string(k + 1);
            picture(fs::path(category.name) / (n + ".png"));
            const GameType mode = category.levelMode(k);
            if (mode == GameType::FourImages)
                for (int extra = 2; extra <= 4; ++extra) picture(fs::path(category.name) / (n + "_" + std::to_string(extra) + ".png"));
            icon = icon || mode == GameType::ImageText || mode == GameType::ChoseAnAnswer;
        }
        if (icon) picture(fs::path(category.name) / "icon.png");
    }
    const std::string out = dir_ / "server";
    const std::string log = dir_ / "export.log";
    const std::string command = std::string(LEXIPIC_CONTENT_TOOL) + " export-server '" + root.string() + "' '" + out + "' > '" + log + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "export-server failed:\n" << readText(log);
        return;
    }
    exported_ = out;
}

std::vector<uint8_t> ContentPack::served(const std::string& relative) const {
    // A missing file leaves the stream failed, so the iterators meet at once and the result is
    // empty.
    std::ifstream f(fs::path(exported_) / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

NginxServer::NginxServer(std::string folder) : Nginx(std::move(folder)) {
    // The base constructor has already made all its launch attempts, so running() is final here.
    if (!running()) ADD_FAILURE() << "nginx did not start (tools/setup.sh installs it):\n" << log();
}

}  // namespace test
