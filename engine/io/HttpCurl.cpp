// The transfers of engine/io/Http.h on libcurl's multi interface (every build but the browser's).
#include <curl/curl.h>

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/Http.h"

namespace eng {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

// Body bytes arrive here. Returning less than given makes curl stop with a write error.
struct HttpCallbacks {
    // The sum is checked before anything is stored, so data_ never grows past cap_. With cap_ 100
    // and 90 bytes held, a chunk of 10 is kept, while a chunk of 11 sets capExceeded_ and is
    // refused whole.
    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* req = static_cast<HttpRequest*>(user);
        const size_t n = size * count;
        if (req->data_.size() + n > req->cap_) {
            req->capExceeded_ = true;
            return 0;
        }
        req->data_.insert(req->data_.end(), data, data + n);
        return n;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* req = static_cast<HttpRequest*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        // A status line starts a new response (a redirect or an interim 100 answer): keep only the last.
        if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
            // Without this, headers of a redirect answer would be mixed with those of the page it
            // led to.
            req->headers_.clear();
        } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
            // Only the first colon splits the line, so "Host: a:80" gives the name "Host" and the
            // value "a:80". The blank line that ends the headers has no colon and adds nothing.
            req->headers_.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                       std::string(trimmed(line.substr(colon + 1))));
        }
        // Skipped lines are also reported as consumed, because any other count would make curl
        // abort the transfer.
        return n;
    }
};

HttpClient::~HttpClient() {
    // Transfers must leave the multi handle before it is destroyed, and detach needs multi_ still
    // set to do that.
    for (auto& r : active_) detach(*r);
    active_.clear();
    if (!multi_) return;
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
}

void* HttpClient::multi() {
    // curl is loaded with the first request that needs it (engine/io/CurlOnDemand.cpp).
    if (!multi_) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        if (multi_) curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(kMaxConnectionsPerHost));
    }
    return multi_;
}

// Sets up one easy handle and queues it on the multi handle; data moves later, when poll() or
// pump() runs. curl gets raw pointers to the request, so the request must stay alive until
// detach() has run.
bool HttpClient::startNetwork(const std::shared_ptr<HttpRequest>& req, const HttpOptions& options) {
    CURL* easy = multi() ? curl_easy_init() : nullptr;
    if (!easy) return false;
    req->easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, req->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(req.get()));
    // curl writes its detailed error text into this buffer, which must live as long as the handle;
    // finish() reads it.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, req->curlError_);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A file URL may be requested directly, but a server cannot redirect a request to a local
    // file.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.timeoutMs);
    // Both values are needed: with 100 and 30, a transfer that stays below 100 bytes per second
    // for 30 seconds is aborted.
    if (options.minBytesPerSecond > 0 && options.slowSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options.minBytesPerSecond);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options.slowSeconds);
    }
    // The announced length is checked early for bodies only: a HEAD of a large resource is fine.
    if (req->method_ == HttpRequest::Method::Get)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxResponseBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (!userAgent_.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent_.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpCallbacks::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, req.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpCallbacks::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, req.get());
    if (req->method_ == HttpRequest::Method::Head) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_slist* list = nullptr;
    for (const auto& [name, value] : options.headers) {
        // A header split across lines would smuggle a second header in.
        if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
            log::warning("request header \"" + name + "\" for " + req->url_ + " holds a line break; not sent");
            continue;
        }
        list = curl_slist_append(list, (name + ": " + value).c_str());
    }
    // curl does not copy this list, so the request holds it until detach() frees it.
    req->headerList_ = list;
    if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        detach(*req);
        return false;
    }
    return true;
}

// Can be called repeatedly, since each pointer is nulled once released. The easy handle goes
// before the header list because it still refers to that list.
void HttpClient::detach(HttpRequest& req) {
    if (req.easy_ && multi_) {
        CURL* easy = static_cast<CURL*>(req.easy_);
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
        curl_easy_cleanup(easy);
        req.easy_ = nullptr;
    }
    if (req.headerList_) {
        curl_slist_free_all(static_cast<curl_slist*>(req.headerList_));
        req.headerList_ = nullptr;
    }
}

// Turns curl's result into the request's final state. A 404 arrives as CURLE_OK, so it sets error_
// to "HTTP 404" but leaves networkError_ alone and keeps the body.
void HttpClient::finish(HttpRequest& req, int code) {
    const auto result = static_cast<CURLcode>(code);
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(req.easy_), CURLINFO_RESPONSE_CODE, &status);
    req.responseCode_ = status;
    if (result == CURLE_OK) {
        if (status >= 400) req.error_ = "HTTP " + std::to_string(status);
    } else {
        req.networkError_ = true;
        // capExceeded_ has to be tested as well, because curl reports a chunk refused by onBody
        // only as a general write error.
        if (req.capExceeded_ || result == CURLE_FILESIZE_EXCEEDED) {
            req.error_ = "response larger than " + std::to_string(req.cap_) + " bytes";
            req.data_.clear();
        } else {
            req.error_ = curl_easy_strerror(result);
            if (req.curlError_[0]) req.error_ += std::string(" (") + req.curlError_ + ")";
        }
    }
    // This destroys the easy handle, so the status must have been read from it by now.
    detach(req);
    req.done_ = true;
}

// Advances all transfers without waiting, finishes those that ended and then drops them from
// active_.
void HttpClient::poll() {
    if (active_.empty()) return;
    for (auto& r : active_)
        if (r->local_) r->done_ = true;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    if (multi) curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = multi ? curl_multi_info_read(multi, &left) : nullptr) {
        if (msg->msg != CURLMSG_DONE) continue;
        char* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        if (!priv) continue;
        // The result is copied out of msg before the call, since finish() removes the handle and
        // msg is invalid after that.
        finish(*reinterpret_cast<HttpRequest*>(priv), static_cast<int>(msg->data.result));
    }
    // Erasing waits until the message loop is over because curl holds only raw pointers to these
    // requests.
    active_.erase(std::remove_if(active_.begin(), active_.end(), [](const auto& r) { return r->done_; }),
                  active_.end());
}

void HttpClient::pump(int waitMs) {
    bool waiting = false;
    for (auto& r : active_) waiting = waiting || !r->local_;
    // Returns early when a transfer has activity. With only local requests there is nothing to
    // wait for, so poll() runs at once.
    if (waiting && multi_) curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, waitMs, nullptr);
    poll();
}

void HttpClient::idle(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (true) {
        // The remainder is worked out anew each round: if 50 ms were asked and pump() returned
        // after 20, the next wait is at most 30. Fractions are cut off, so less than 1 ms left
        // ends the loop.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return;
        // Once no request is active, the rest of the time is slept in one go, so idle() still
        // lasts about as long as asked.
        if (active_.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            return;
        }
        pump(static_cast<int>(left));
    }
}

}  // namespace eng
