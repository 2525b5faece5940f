/*
 * Answers HTTP requests from a table of scripted replies, using one thread to accept connections
 * and one worker thread per connection. A worker reads the request, counts it, copies the matching
 * reply and sends it in the reply's shape. Routes, counters and the worker list are guarded by one
 * mutex, which is released before the answer is sent, so a slow or endless body does not block
 * other requests or route changes. Shutdown sets an atomic flag that the loops check, then joins
 * the acceptor before the workers.
 */
#include "tests/support/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace test {
namespace {

// send may accept only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a vanished client into an error return, where the default SIGPIPE would kill the test
// process.
bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

}  // namespace

ScriptedServer::ScriptedServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 128) != 0) std::abort();
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses the listening socket at once.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
    // Set before the socket is shut down, so that a connection accepted at the last moment is
    // closed and not served.
    stopping_ = true;
    stopped_.notify_all();
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    // Once the acceptor has ended, no worker can be added, so the list taken below is complete.
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // The workers are joined outside the lock because serve() takes the same mutex; joining
        // while holding it could wait forever.
        workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
}

void ScriptedServer::route(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier reply for the path. A request already being answered keeps the copy it
    // took.
    routes_[path] = std::move(reply);
}

std::string ScriptedServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int ScriptedServer::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

int ScriptedServer::totalRequests() const {
    std::lock_guard lock(mutex_);
    return total_;
}

void ScriptedServer::acceptLoop() {
    while (true) {
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        // Finished threads stay in the list until the destructor joins them.
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void ScriptedServer::serve(int fd) {
    // Reads wake up every 100 ms, so a stopping server never waits for a client.
    timeval tick{0, 100'000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    // One deadline covers the whole connection: reading the request, sending an endless or slow
    // body, and the final drain.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kMaxSeconds);
    auto goOn = [&] { return !stopping_ && std::chrono::steady_clock::now() < deadline; };
    // recv: >0 bytes, 0 closed, <0 nothing yet (timeout) or failed.
    auto receive = [&](char* into, size_t size) {
        while (goOn()) {
            const ssize_t n = ::recv(fd, into, size, 0);
            // A timed-out or interrupted read tries again while goOn() allows it; data, a closed
            // connection or a real error returns to the caller.
            if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return n;
        }
        return ssize_t{-1};
    };
    std::string request;
    char buf[4096];
    // A request may arrive in several pieces, so the blank line that ends the headers is searched
    // for in everything received so far.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t n = receive(buf, sizeof buf);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        request.append(buf, static_cast<size_t>(n));
    }
    const size_t sp1 = request.find(' ');
    // For "GET /a.png HTTP/1.1" the spaces are at 3 and 10, which gives the 6-character path
    // "/a.png". Without a second space the path is empty.
    const size_t sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
    const std::string method = request.substr(0, sp1);
    const std::string path = sp2 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
    Reply reply;
    {
        std::lock_guard lock(mutex_);
        ++counts_[path];
        ++total_;
        auto it = routes_.find(path);
        if (it != routes_.end())
            reply = it->second;
        else
            reply = {.status = 404, .contentType = "text/plain", .body = "not found"};
    }
    // HEAD gets the same status and headers as GET, including the length, but no body.
    const bool head = method == "HEAD";
    std::string headers = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n" +
                          "Content-Type: " + reply.contentType + "\r\nConnection: close\r\n";
    if (reply.shape == Reply::Shape::Truncated)
        headers += "Content-Length: " + std::to_string(reply.announced) + "\r\n";
    else if (reply.shape != Reply::Shape::Endless)
        headers += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    headers += "\r\n";
    if (sendAll(fd, headers.data(), headers.size()) && !head) {
        switch (reply.shape) {
            case Reply::Shape::Whole:
            case Reply::Shape::Truncated:
                sendAll(fd, reply.body.data(), reply.body.size());
                break;
            case Reply::Shape::Endless: {
                // With no length announced, the client cannot tell where the body ends until the
                // connection closes.
                std::string block = reply.body.empty() ? std::string(65536, '\0') : reply.body;
                while (goOn() && sendAll(fd, block.data(), block.size())) {
                }
                break;
            }
            case Reply::Shape::Slow:
                for (size_t i = 0; i < reply.body.size() && goOn(); ++i) {
                    if (!sendAll(fd, reply.body.data() + i, 1)) break;
                    std::unique_lock lock(mutex_);
                    // Waits on the condition variable instead of sleeping, so the destructor's
                    // notification ends the pause early. A 10-byte body at 200 ms per byte takes
                    // about 2 seconds.
                    stopped_.wait_for(lock, std::chrono::milliseconds(reply.slowMs), [this] { return stopping_.load(); });
                }
                break;
        }
    }
    ::shutdown(fd, SHUT_WR);
    // Let the client read what was sent before the socket goes.
    while (receive(buf, sizeof buf) > 0) {
    }
    ::close(fd);
}

}  // namespace test
