// The transfers of engine/io/Http.h in the browser build, on the browser's own requests
// (emscripten_fetch). The browser follows redirects, verifies certificates, decodes content and
// applies its cross-origin rules; it also sets the User-Agent itself, so the host's is not sent.
// The browser has no connect timeout of its own: `timeoutMs` covers the whole transfer. The page
// runs one thread, so the fetch callbacks run between frames on the thread that polls.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/io/Http.h"

namespace eng {

// The callbacks only note what happened; poll() reads the result and closes the fetch. A request
// outlives its fetch: detach() closes the fetch (which calls onError at once when it is still
// running) before the request can go.
struct HttpCallbacks {
    static HttpRequest* of(emscripten_fetch_t* fetch) { return static_cast<HttpRequest*>(fetch->userData); }
    static void onEnded(emscripten_fetch_t* fetch) {
        if (HttpRequest* req = of(fetch)) req->transferEnded_ = true;
    }
    static void onProgress(emscripten_fetch_t* fetch) {
        HttpRequest* req = of(fetch);
        if (!req) return;
        // The announced length, else what has arrived so far.
        const uint64_t seen = std::max<uint64_t>(fetch->totalBytes, fetch->dataOffset + fetch->numBytes);
        if (req->method_ == HttpRequest::Method::Get && seen > req->cap_) req->capExceeded_ = true;
    }
};

HttpClient::~HttpClient() {
    for (auto& r : active_) detach(*r);
    active_.clear();
}

bool HttpClient::startNetwork(const std::shared_ptr<HttpRequest>& req, const HttpOptions& options) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, req->method_ == HttpRequest::Method::Head ? "HEAD" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(0L, options.timeoutMs));
    attr.userData = req.get();
    attr.onsuccess = &HttpCallbacks::onEnded;
    attr.onerror = &HttpCallbacks::onEnded;
    attr.onprogress = &HttpCallbacks::onProgress;
    // Name, value, name, value..., then a null; emscripten_fetch copies them.
    std::vector<std::string> strings;
    for (const auto& [name, value] : options.headers) {
        // A header split across lines would smuggle a second header in.
        if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
            log::warning("request header \"" + name + "\" for " + req->url_ + " holds a line break; not sent");
            continue;
        }
        strings.push_back(name);
        strings.push_back(value);
    }
    std::vector<const char*> headers;
    for (const auto& s : strings) headers.push_back(s.c_str());
    headers.push_back(nullptr);
    if (!strings.empty()) attr.requestHeaders = headers.data();
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, req->url_.c_str());
    if (!fetch) return false;
    req->easy_ = fetch;
    return true;
}

void HttpClient::detach(HttpRequest& req) {
    if (!req.easy_) return;
    auto* fetch = static_cast<emscripten_fetch_t*>(req.easy_);
    req.easy_ = nullptr;
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
}

void HttpClient::finish(HttpRequest& req, int) {
    auto* fetch = static_cast<emscripten_fetch_t*>(req.easy_);
    // 0: no answer at all (refused, dropped, a cross-origin refusal, a timeout).
    const long status = fetch->status;
    req.responseCode_ = status;
    if (req.capExceeded_ || (req.method_ == HttpRequest::Method::Get && fetch->numBytes > req.cap_)) {
        req.networkError_ = true;
        req.error_ = "response larger than " + std::to_string(req.cap_) + " bytes";
    } else if (status == 0) {
        req.networkError_ = true;
        req.error_ = fetch->statusText[0] ? std::string(fetch->statusText) : std::string("no answer");
    } else {
        if (status >= 400) req.error_ = "HTTP " + std::to_string(status);
        if (req.method_ == HttpRequest::Method::Get && fetch->data && fetch->numBytes)
            req.data_.assign(reinterpret_cast<const uint8_t*>(fetch->data),
                             reinterpret_cast<const uint8_t*>(fetch->data) + fetch->numBytes);
        // "Name: value\r\n" lines, as the browser lets the page see them.
        std::string raw(emscripten_fetch_get_response_headers_length(fetch) + 1, '\0');
        raw.resize(emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size()));
        size_t at = 0;
        while (at < raw.size()) {
            size_t end = raw.find('\n', at);
            if (end == std::string::npos) end = raw.size();
            std::string_view line(raw.data() + at, end - at);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
                std::string_view name = line.substr(0, colon), value = line.substr(colon + 1);
                while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
                req.headers_.emplace_back(std::string(name), std::string(value));
            }
            at = end + 1;
        }
    }
    detach(req);
    req.done_ = true;
}

void HttpClient::poll() {
    if (active_.empty()) return;
    for (auto& r : active_) {
        if (r->local_) r->done_ = true;
        else if (r->easy_ && (r->transferEnded_ || r->capExceeded_)) finish(*r, 0);
    }
    active_.erase(std::remove_if(active_.begin(), active_.end(), [](const auto& r) { return r->done_; }),
                  active_.end());
}

// The page cannot wait: answers arrive between frames, when the browser runs its callbacks.
void HttpClient::pump(int) { poll(); }
void HttpClient::idle(int) { poll(); }

}  // namespace eng
