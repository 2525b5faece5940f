#include "tests/support/Nginx.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace test {
namespace {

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

Nginx::Nginx(std::string folder) : folder_(std::move(folder)) {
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
}

Nginx::~Nginx() {
    stop();
    ::unlink(log_.c_str());
}

std::string Nginx::log() const {
    std::ifstream f(log_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string Nginx::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool Nginx::launch(int port) {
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

void Nginx::stop() {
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

bool Nginx::start() {
    if (pid_ > 0) return true;
    return launch(port_);
}

}  // namespace test
