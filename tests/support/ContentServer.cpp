#include "tests/support/ContentServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "game/storage/BuildUrl.h"
#include "tests/support/ScriptedServer.h"

namespace fs = std::filesystem;

namespace test {
namespace {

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

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

int unusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    std::ifstream f(fs::path(exported_) / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

NginxServer::NginxServer(std::string folder) : folder_(std::move(folder)) {
    char pattern[] = "/tmp/lexipic-nginx-log-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd >= 0) ::close(fd);
    log_ = pattern;
    // Ports below the system's range for bind(0), so no scripted server of a test running beside
    // this one takes the port between the choice and nginx's bind; two nginx cannot share one, and
    // the one that lost tries another port.
    std::random_device seed;
    std::uniform_int_distribution<int> pick(20000, 32000);
    for (int attempt = 0; attempt < 8 && pid_ <= 0; ++attempt) launch(pick(seed));
    if (pid_ <= 0) ADD_FAILURE() << "nginx did not start (tools/setup.sh installs it):\n" << readText(log_);
}

NginxServer::~NginxServer() {
    stop();
    ::unlink(log_.c_str());
}

std::string NginxServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool NginxServer::launch(int port) {
    const std::string script = std::string(LEXIPIC_SOURCE_DIR) + "/tools/serve-content.sh";
    const std::string portText = std::to_string(port);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::setpgid(0, 0);
        const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (in >= 0) ::dup2(in, 0);
        ::execl("/bin/bash", "bash", script.c_str(), folder_.c_str(), portText.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // it gave up (the port was taken)
        if (accepts(port)) {
            // Another nginx may hold the port: then this one exits at once, having failed to bind.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (::waitpid(pid, &status, WNOHANG) == pid) return false;
            pid_ = pid;
            port_ = port;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

void NginxServer::stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // nginx may still be closing its socket after the script returned.
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (accepts(port_) && std::chrono::steady_clock::now() < gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pid_ = -1;
}

bool NginxServer::start() {
    if (pid_ > 0) return true;
    return launch(port_);
}

}  // namespace test
