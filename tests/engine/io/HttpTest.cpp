// The HTTP client against a real server on 127.0.0.1, written here so every answer can be shaped:
// slow, oversized, missing, redirected, many at once.
#include "engine/io/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/io/Files.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "tests/engine/io/TempDir.h"

using eng::HttpClient;
using eng::HttpOptions;
using eng::HttpRequest;

namespace {

// One thread accepts connections, and each connection gets its own worker, which reads one
// request, answers it and closes. A slow path therefore holds up its own connection and no other.
// mutex_ guards stopping_ and lastHeaders_, and the list of workers while the acceptor still runs.
class TestServer {
public:
    TestServer() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so several test runs can share a machine.
        // getsockname below reads back which port it was, and url() builds on that.
        addr.sin_port = 0;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 128) != 0)
            std::abort();
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last: the loop uses listen_ at once, so the socket must already be bound and
        // listening.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~TestServer() {
        {
            // The flag is set under the mutex that nap() waits with. Without the lock, a worker
            // could test the flag, miss the notification and then sleep for its full time.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        // Wakes the acceptor out of its blocking accept(), which then returns a negative value and
        // ends the loop.
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        // The acceptor is joined before the workers because it is the thread that appends to
        // workers_. Once it has ended, the vector can be walked without the lock.
        acceptor_.join();
        for (auto& t : workers_) t.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int maxConcurrent() const { return maxConcurrent_; }
    int served() const { return served_; }
    std::string lastHeaders() {
        std::lock_guard lock(mutex_);
        return lastHeaders_;
    }
    // Call this before /picture is requested: the worker threads read png_ without taking the
    // mutex.
    void setPng(std::vector<uint8_t> png) { png_ = std::move(png); }

private:
    void acceptLoop() {
        while (true) {
            const int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0) return;
            std::lock_guard lock(mutex_);
            // A connection can be accepted just as the destructor begins. It is closed here rather
            // than given a worker.
            if (stopping_) {
                close(fd);
                return;
            }
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        // Raises the recorded peak without a lock. When the exchange fails, it reloads seen with
        // the current peak: with now = 3 and seen = 2, if another worker has just stored 4, seen
        // becomes 4 and the loop ends without lowering the peak.
        const int now = ++concurrent_;
        int seen = maxConcurrent_;
        while (now > seen && !maxConcurrent_.compare_exchange_weak(seen, now)) {
        }
        std::string request;
        char buf[4096];
        // TCP may deliver the request in pieces, so reading goes on until the blank line that ends
        // the headers. A client that closes early ends the loop too, and what has arrived is
        // handled as it is.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        // For "GET /hello HTTP/1.1" the spaces are at 3 and 10, so the method is "GET" and the
        // path is the 6 characters from position 4. Without any space the path is empty, and
        // answer() replies with status 500.
        const size_t sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
        const std::string method = request.substr(0, sp1);
        const std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
        {
            // Stored before the answer is sent, so a test that has seen its request finish finds
            // that request's headers in lastHeaders().
            std::lock_guard lock(mutex_);
            lastHeaders_ = request;
        }
        const std::string response = answer(method, path);
        // Counted as open until the answer leaves: once the client has it, it may open the next
        // connection before this thread gets to close this one.
        --concurrent_;
        send(fd, response);
        ++served_;
        close(fd);
    }

    void send(int fd, const std::string& s) {
        size_t done = 0;
        while (done < s.size()) {
            // send() may take just part of the buffer, hence the loop. MSG_NOSIGNAL turns a
            // connection the client has already dropped, as after a timeout or a size cap, into an
            // error return instead of a SIGPIPE that would end the test process.
            const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

    static std::string reply(const std::string& method, int status, const std::string& body,
                             const std::string& extra = {}) {
        // The length counts bytes and is sent for HEAD as well, although no body follows. extra
        // must consist of whole header lines, each with its own line end, because the blank line
        // that closes the headers comes right after it.
        std::string head = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\nX-Test: yes\r\n" + extra + "\r\n";
        return method == "HEAD" ? head : head + body;
    }

    // Sleeps up to `ms`, cut short when the server stops.
    void nap(int ms) {
        // Waiting releases the mutex, so other workers can go on meanwhile. The predicate also
        // covers a stop that came before the wait began, and ignores spurious wakeups.
        std::unique_lock lock(mutex_);
        stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
    }

    std::string answer(const std::string& method, const std::string& path) {
        if (path == "/hello") return reply(method, 200, "hello, wörld");
        if (path == "/missing") return reply(method, 404, "no such page");
        // Ten times the 300 ms limit used by the timeout test, so the client gives up long before
        // this answer is ready.
        if (path == "/slow") {
            nap(3000);
            return reply(method, 200, "late");
        }
        if (path == "/big") return reply(method, 200, std::string(200'000, 'b'));
        // No length: the size is only known while reading, so the cap must stop it mid-way.
        if (path == "/big-unannounced") return "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n" + std::string(1 << 20, 'u');
        if (path == "/to-file") return reply(method, 302, "", "Location: file:///etc/hostname\r\n");
        if (path == "/to-hello") return reply(method, 301, "", "Location: /hello\r\n");
        if (path == "/picture") return reply(method, 200, std::string(png_.begin(), png_.end()));
        // rfind with position 0 is a prefix test. The 6 characters of "/item/" are cut off, so
        // "/item/12" answers "12", which lets a test match each answer to its request. The short
        // nap makes simultaneous requests overlap.
        if (path.rfind("/item/", 0) == 0) {
            nap(30);
            return reply(method, 200, path.substr(6));
        }
        return reply(method, 500, "unknown path");
    }

    int listen_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    // Atomic because the workers change them while the test's thread may read them without the
    // mutex.
    std::atomic<int> concurrent_{0}, maxConcurrent_{0}, served_{0};
    std::string lastHeaders_;
    std::vector<uint8_t> png_;
};

// Polls the client the way frames would until the request is done or `seconds` pass.
bool waitDone(const std::shared_ptr<HttpRequest>& req, double seconds = 10) {
    // The deadline makes a request that never finishes a failed assertion in the caller instead of
    // a hung test run. It uses the steady clock, which changes to the system time don't affect.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!req->isDone() && std::chrono::steady_clock::now() < end) HttpClient::instance().pump(10);
    return req->isDone();
}

HttpOptions withTimeout(long ms) {
    HttpOptions o;
    o.timeoutMs = ms;
    return o;
}

HttpOptions withCap(size_t bytes) {
    HttpOptions o;
    o.maxResponseBytes = bytes;
    return o;
}

// Binds to a port the system picks, notes its number and releases it again. Connecting there is
// then refused at once, with no need to wait for a timeout.
int unusedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);  // nothing listens there now
    return ntohs(addr.sin_port);
}

class HttpTest : public ::testing::Test {
protected:
    // The client is one object shared by the whole process, so transfers left over from one test
    // would run on into the next. TearDown runs before the server member is destroyed, so the
    // connections are dropped before its destructor joins the workers.
    void TearDown() override { HttpClient::instance().abortAll(); }
    TestServer server;
    HttpClient& http = HttpClient::instance();
};

}  // namespace

TEST_F(HttpTest, GetTextWithHeadersAndHead) {
    http.setUserAgent("SomeHost/2.5");  // the host's name, sent with every request
    auto req = http.get(server.url("/hello"), {.headers = {{"content-type", "application/json"}}});
    // Cleared before the request is first polled. The User-Agent check below therefore also
    // requires the name to be taken when get() is called.
    http.setUserAgent("");
    EXPECT_FALSE(req->isDone()) << "requests finish in a later poll";
    ASSERT_TRUE(waitDone(req));
    EXPECT_TRUE(req->succeeded());
    EXPECT_FALSE(req->isNetworkError());
    EXPECT_FALSE(req->isHttpError());
    EXPECT_EQ(req->responseCode(), 200);
    EXPECT_EQ(req->text(), "hello, wörld");
    // The server writes "X-Test", so this lookup must ignore case.
    EXPECT_EQ(req->responseHeader("x-test"), "yes");
    EXPECT_EQ(req->error(), "");
    EXPECT_NE(server.lastHeaders().find("content-type: application/json\r\n"), std::string::npos);
    EXPECT_NE(server.lastHeaders().find("User-Agent: SomeHost/2.5\r\n"), std::string::npos);

    auto head = http.head(server.url("/hello"));
    ASSERT_TRUE(waitDone(head));
    EXPECT_TRUE(head->succeeded());
    // HEAD yields headers without a body. The announced 13 is a byte count: "hello, wörld" has 12
    // characters, but ö takes two bytes in UTF-8.
    EXPECT_TRUE(head->data().empty());
    EXPECT_EQ(head->responseHeader("Content-Length"), "13");

    // The Location header holds a bare path, which the client has to resolve against the address
    // it asked.
    auto redirected = http.get(server.url("/to-hello"));
    ASSERT_TRUE(waitDone(redirected));
    EXPECT_EQ(redirected->text(), "hello, wörld");
}

TEST_F(HttpTest, ErrorFlags) {
    // The two error kinds exclude each other: an answer with an error status is an HTTP error,
    // while a request that never got a usable answer is a network error.
    auto missing = http.get(server.url("/missing"));
    ASSERT_TRUE(waitDone(missing));
    EXPECT_TRUE(missing->isHttpError());
    EXPECT_FALSE(missing->isNetworkError());
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_EQ(missing->text(), "no such page") << "the error body is kept";
    EXPECT_EQ(missing->error(), "HTTP 404");

    auto refused = http.get("http://127.0.0.1:" + std::to_string(unusedPort()) + "/x");
    ASSERT_TRUE(waitDone(refused));
    EXPECT_TRUE(refused->isNetworkError());
    EXPECT_FALSE(refused->isHttpError());
    EXPECT_FALSE(refused->error().empty());

    // Even an address that can't be fetched gives a request object that finishes with an error, so
    // callers need no separate check on what get() returns.
    for (const char* bad : {"not a url", "gopher://127.0.0.1/", ""}) {
        auto r = http.get(bad);
        ASSERT_TRUE(waitDone(r)) << bad;
        EXPECT_TRUE(r->isNetworkError()) << bad;
    }

    // A server may not send the client to a local file.
    auto toFile = http.get(server.url("/to-file"));
    ASSERT_TRUE(waitDone(toFile));
    EXPECT_TRUE(toFile->isNetworkError());
    EXPECT_TRUE(toFile->text().empty());
}

TEST_F(HttpTest, SlowAnswerHitsTheTimeout) {
    const auto start = std::chrono::steady_clock::now();
    auto req = http.get(server.url("/slow"), withTimeout(300));
    ASSERT_TRUE(waitDone(req));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(req->isNetworkError());
    // The first letter is left out so that both "Timeout" and "timeout" match.
    EXPECT_NE(req->error().find("imeout"), std::string::npos) << req->error();
    // Well above the 300 ms limit and well below the server's 3 s, so a pass shows that the limit
    // ended the request and not the late answer.
    EXPECT_LT(took, 2.0);
}

TEST_F(HttpTest, OversizedAnswerHitsTheCap) {
    // One answer announces its 200000 bytes and the other gives no length. Both must end with the
    // same message, and no part of the body may be left in data().
    for (const char* path : {"/big", "/big-unannounced"}) {
        auto req = http.get(server.url(path), withCap(50'000));
        ASSERT_TRUE(waitDone(req)) << path;
        EXPECT_TRUE(req->isNetworkError()) << path;
        EXPECT_EQ(req->error(), "response larger than 50000 bytes") << path;
        EXPECT_TRUE(req->data().empty()) << path;
    }
    // The cap limits what is downloaded: a HEAD of a large resource still succeeds.
    auto head = http.head(server.url("/big"), withCap(50'000));
    ASSERT_TRUE(waitDone(head));
    EXPECT_TRUE(head->succeeded()) << head->error();
    EXPECT_EQ(head->responseHeader("content-length"), "200000");

    // The cap is inclusive: a body of exactly 200000 bytes passes a cap of 200000.
    auto fits = http.get(server.url("/big"), withCap(200'000));
    ASSERT_TRUE(waitDone(fits));
    EXPECT_TRUE(fits->succeeded());
    EXPECT_EQ(fits->downloadedBytes(), 200'000u);
}

TEST_F(HttpTest, ManyRequestsAtOnceUseAtMostSixConnections) {
    std::vector<std::shared_ptr<HttpRequest>> reqs;
    for (int i = 0; i < 30; ++i) reqs.push_back(http.get(server.url("/item/" + std::to_string(i))));
    // The requests share one client, so pumping for the first moves the others along too. The 20 s
    // are a limit for each wait, not an expected duration.
    for (auto& r : reqs) ASSERT_TRUE(waitDone(r, 20));
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(reqs[i]->succeeded()) << reqs[i]->error();
        EXPECT_EQ(reqs[i]->text(), std::to_string(i));
    }
    // The lower bound matters as much as the upper one: a client that ran requests one after
    // another would also stay within the connection limit.
    EXPECT_GE(server.maxConcurrent(), 2) << "requests run side by side";
    EXPECT_LE(server.maxConcurrent(), HttpClient::kMaxConnectionsPerHost);
    EXPECT_EQ(http.activeCount(), 0);
}

TEST_F(HttpTest, PictureDownloadDecodes) {
    auto tex = eng::Texture::create(3, 2);
    // A single marked pixel away from the origin shows that rows and columns keep their places
    // through encoding, download and decoding.
    tex->setPixel32(1, 1, {10, 20, 30, 255});
    server.setPng(eng::encodePng(*tex));
    auto req = http.getTexture(server.url("/picture"));
    ASSERT_TRUE(waitDone(req));
    std::string error;
    auto got = eng::decodePng(*req, &error);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(got->width(), 3);
    EXPECT_EQ(got->height(), 2);
    EXPECT_EQ(got->getPixel32(1, 1), (eng::Rgba8{10, 20, 30, 255}));

    // This download succeeds, but its bytes are no PNG, so the failure has to come from the
    // decoder, which returns null and fills in the error text.
    auto notPicture = http.getTexture(server.url("/hello"));
    ASSERT_TRUE(waitDone(notPicture));
    EXPECT_EQ(eng::decodePng(*notPicture, &error), nullptr);
    EXPECT_FALSE(error.empty());
    auto missing = http.getTexture(server.url("/missing"));
    ASSERT_TRUE(waitDone(missing));
    EXPECT_EQ(eng::decodePng(*missing, &error), nullptr);
}

TEST_F(HttpTest, AbortFinishesAtOnce) {
    auto req = http.get(server.url("/slow"));
    // One poll gives the transfer a chance to start. abort() must then finish the request by
    // itself, since nothing is polled again before the checks.
    http.poll();
    req->abort();
    EXPECT_TRUE(req->isDone());
    EXPECT_TRUE(req->isNetworkError());
    EXPECT_EQ(req->error(), "aborted");
    EXPECT_EQ(http.activeCount(), 0);
}

TEST(HttpFiles, PackagedAssetsAreReadByFileUrl) {
    eng::testing::TempDir dir;
    // The space and the # are there on purpose: in a URL an unescaped # starts a fragment, so
    // fileUrl() has to escape it or the wrong path would be opened.
    ASSERT_TRUE(eng::files::createDirectory(dir / "Streaming Assets"));
    ASSERT_TRUE(eng::files::writeText(dir / "Streaming Assets/english #1.json", "{\"tasksData\":[]}"));
    auto req = HttpClient::instance().get(eng::files::fileUrl(dir / "Streaming Assets/english #1.json"));
    ASSERT_TRUE(waitDone(req));
    EXPECT_TRUE(req->succeeded()) << req->error();
    EXPECT_EQ(req->text(), "{\"tasksData\":[]}");

    // A file has no HTTP status, so a missing one counts as a network error and not as a 404.
    auto missing = HttpClient::instance().get(eng::files::fileUrl(dir / "german.json"));
    ASSERT_TRUE(waitDone(missing));
    EXPECT_TRUE(missing->isNetworkError());
    EXPECT_TRUE(missing->text().empty());

    // curl would wait inside the frame for a writer to a FIFO, for ever: it is refused up front.
    ASSERT_EQ(::mkfifo((dir / "french.json").c_str(), 0644), 0);
    auto fifo = HttpClient::instance().get(eng::files::fileUrl(dir / "french.json"));
    ASSERT_TRUE(waitDone(fifo));
    EXPECT_TRUE(fifo->isNetworkError());
    EXPECT_NE(fifo->error().find("not a regular file"), std::string::npos) << fifo->error();
    auto folder = HttpClient::instance().get(eng::files::fileUrl(dir / "Streaming Assets"));
    ASSERT_TRUE(waitDone(folder));
    EXPECT_TRUE(folder->isNetworkError());
}
