// A small HTTP server on 127.0.0.1 (a free port) whose answers a test scripts path by path, hostile
// ones included: an endless body, a slow body, a body shorter than announced. One thread per
// connection, one answer per connection. Every answer ends by itself: an endless or slow body stops
// when the client goes away, when the server stops, or after kMaxSeconds.
//
//   test::ScriptedServer s;
//   s.route("/index.html", {.body = "hi"});
//   s.route("/pictures/A/1.png", {.shape = test::Reply::Shape::Endless});
//   fetch(s.url("/pictures/A/1.png"));
#pragma once
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct Reply {
    enum class Shape {
        Whole,      // status, headers and body, then the connection closes
        Endless,    // no length; 64 KB blocks of `body` (or zeros) until the client goes away
        Slow,       // the body one byte every `slowMs`, with its length announced
        Truncated,  // announces `announced` bytes, sends `body`, closes
    };
    int status = 200;
    std::string contentType = "application/octet-stream";
    std::string body;
    Shape shape = Shape::Whole;
    int slowMs = 200;
    size_t announced = 0;
};

class ScriptedServer {
public:
    static constexpr int kMaxSeconds = 30;

    ScriptedServer();
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // Answers GET and HEAD of `path` (the request target exactly as sent, %-escapes included).
    // Unrouted paths get 404 "not found".
    void route(const std::string& path, Reply reply);
    std::string url(const std::string& path) const;
    int port() const { return port_; }
    // Requests received for `path` (any method), and in all.
    int requests(const std::string& path) const;
    int totalRequests() const;

private:
    void acceptLoop();
    void serve(int fd);

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::map<std::string, Reply> routes_;
    std::map<std::string, int> counts_;
    int total_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};

}  // namespace test
