// HTTP requests on libcurl's multi interface, advanced once per frame by the main loop. Main thread.
//
//   auto req = eng::HttpClient::instance().get(url, {.headers = {{"content-type", "application/json"}}});
//   co_await eng::WaitUntil([req] { return req->isDone(); });
//   if (req->isNetworkError() || req->isHttpError()) ...; else use(req->text());
//
// Requests are issued at once; curl opens at most `kMaxConnectionsPerHost` connections to one host
// and queues the rest (weak servers drop bursts of simultaneous connections). http, https and file://
// URLs are served (file:// without curl: the file is read at once and the request finishes at the
// next poll; libcurl itself is loaded only with the first request to the network, see
// engine/io/CurlOnDemand.cpp); redirects are followed to http and https only, so a server cannot
// point a request at a local file. Certificates and host names are verified. Every request has a connect timeout, a
// whole-transfer timeout and a cap on the response size (counted after content decoding).
//
// In the browser build the browser carries the transfers instead (engine/io/HttpFetch.cpp): the same
// interface, with the browser's redirects, certificates and cross-origin rules, no User-Agent of the
// host's, and the whole-transfer timeout alone.
//
// The client keeps a request alive until it finishes, so a caller may drop its pointer early.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

struct HttpCallbacks;

struct HttpOptions {
    std::vector<std::pair<std::string, std::string>> headers;  // request headers, sent as given
    long connectTimeoutMs = 10'000;
    long timeoutMs = 30'000;                  // the whole transfer, connection and time queued for one included
    size_t maxResponseBytes = size_t{64} << 20;  // a larger answer fails as a network error
    // A transfer moving fewer than `minBytesPerSecond` for `slowSeconds` in a row fails as a network
    // error (0: not checked). Unlike `timeoutMs` this does not count time queued for a connection, so
    // many requests at once may get a long timeout and still give up on a stalled answer soon.
    long minBytesPerSecond = 0;
    long slowSeconds = 0;
};

class HttpRequest {
public:
    enum class Method { Get, Head };

    const std::string& url() const { return url_; }
    Method method() const { return method_; }

    // Finished: answered, failed or aborted. The fields below are final once this is true.
    bool isDone() const { return done_; }
    // No usable answer: bad URL, refused or dropped connection, name not found, certificate refused,
    // timeout, answer over the size cap, unreadable file, aborted.
    bool isNetworkError() const { return networkError_; }
    // The server answered with a status of 400 or more (the body is still kept).
    bool isHttpError() const { return done_ && !networkError_ && responseCode_ >= 400; }
    bool succeeded() const { return done_ && !networkError_ && responseCode_ < 400; }
    // HTTP status of the last response (0 for file:// and when nothing was answered).
    long responseCode() const { return responseCode_; }
    // What went wrong, for logs ("" when nothing did; "HTTP 404" for an HTTP error).
    const std::string& error() const { return error_; }

    // The response body as bytes or text (UTF-8 as sent). Empty for HEAD.
    const std::vector<uint8_t>& data() const { return data_; }
    std::string text() const { return std::string(data_.begin(), data_.end()); }
    size_t downloadedBytes() const { return data_.size(); }
    // The last response's header `name` (case-insensitive); "" when absent.
    std::string responseHeader(std::string_view name) const;

    // Stops the transfer; the request finishes at once as a network error "aborted".
    void abort();

private:
    friend class HttpClient;
    friend struct HttpCallbacks;
    std::string url_;
    Method method_ = Method::Get;
    bool done_ = false;
    bool networkError_ = false;
    bool capExceeded_ = false;
    long responseCode_ = 0;
    size_t cap_ = 0;
    std::string error_;
    std::vector<uint8_t> data_;
    std::vector<std::pair<std::string, std::string>> headers_;
    bool local_ = false;          // a file:// request, read without curl
    bool transferEnded_ = false;  // the browser's transfer ended; poll() reads it
    void* easy_ = nullptr;        // the curl handle (the browser's fetch) while running
    void* headerList_ = nullptr;  // the request headers curl reads while running
    char curlError_[256] = {};    // curl's detailed message (CURL_ERROR_SIZE)
};

class HttpClient {
public:
    static constexpr int kMaxConnectionsPerHost = 6;

    static HttpClient& instance();

    // GET, keeping the body (text or bytes alike).
    std::shared_ptr<HttpRequest> get(std::string url, const HttpOptions& options = {});
    // GET meant for a picture; decode the finished request with `decodePng` (engine/render/Png.h).
    std::shared_ptr<HttpRequest> getTexture(std::string url, const HttpOptions& options = {}) {
        return get(std::move(url), options);
    }
    // HEAD: status and headers only.
    std::shared_ptr<HttpRequest> head(std::string url, const HttpOptions& options = {});

    // Advances every transfer without blocking and finishes those that are complete. The main loop
    // calls it once per frame.
    void poll();
    // Waits up to `waitMs` for network activity, then polls (tests and tools that have no frame loop).
    void pump(int waitMs);
    // Spends `ms` milliseconds advancing transfers as their data arrives, or sleeping when there are
    // none: the frame loop's time between frames, so that a connection starts its next request as
    // soon as one answer is in instead of at the next frame.
    void idle(int ms);
    // Requests not yet finished.
    int activeCount() const { return static_cast<int>(active_.size()); }
    // Aborts every running request (tests and shutdown).
    void abortAll();
    // The User-Agent of requests started from now on (the host names itself); empty sends none.
    void setUserAgent(std::string userAgent) { userAgent_ = std::move(userAgent); }

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient();
    std::shared_ptr<HttpRequest> start(std::string url, HttpRequest::Method method, const HttpOptions& options);
    // Starts the transfer of a network request; false when it cannot start.
    bool startNetwork(const std::shared_ptr<HttpRequest>& req, const HttpOptions& options);
    void finish(HttpRequest& req, int curlCode);
    void detach(HttpRequest& req);
    // The curl multi handle, made (and curl loaded) the first time; null when curl cannot be had.
    void* multi();
    static void readLocal(HttpRequest& req, const std::string& path);
    friend class HttpRequest;

    void* multi_ = nullptr;
    std::vector<std::shared_ptr<HttpRequest>> active_;
    std::string userAgent_;
};

}  // namespace eng
