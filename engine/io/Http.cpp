#include "engine/io/Http.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace eng {
namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative values, which a plain char above
    // 127 can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string HttpRequest::responseHeader(std::string_view name) const {
    // Searched from the back, so when a name is stored twice the later value wins.
    for (auto it = headers_.rbegin(); it != headers_.rend(); ++it)
        if (equalsNoCase(it->first, name)) return it->second;
    return {};
}

void HttpRequest::abort() {
    if (done_) return;
    HttpClient::instance().detach(*this);
    done_ = true;
    networkError_ = true;
    error_ = "aborted";
    auto& active = HttpClient::instance().active_;
    // Must stay last: the list may hold the final reference, so erasing can destroy this request.
    active.erase(std::remove_if(active.begin(), active.end(), [this](const auto& r) { return r.get() == this; }),
                 active.end());
}

HttpClient& HttpClient::instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() = default;

void HttpClient::readLocal(HttpRequest& req, const std::string& path) {
    // A packed file is read at once, without curl; the request still finishes at the next poll.
    std::string why;
    if (!files::isFile(path)) {
        req.networkError_ = true;
        req.error_ = "cannot read " + path + ": no such file";
        return;
    }
    // HEAD needs only the existence check; data_ stays empty and the cap is not applied.
    if (req.method_ == HttpRequest::Method::Head) return;
    auto bytes = files::readBytes(path, &why);
    if (!bytes) {
        req.networkError_ = true;
        req.error_ = "cannot read " + path + ": " + why;
    } else if (bytes->size() > req.cap_) {
        req.networkError_ = true;
        req.error_ = "response larger than " + std::to_string(req.cap_) + " bytes";
    } else {
        req.data_ = std::move(*bytes);
    }
}

std::shared_ptr<HttpRequest> HttpClient::get(std::string url, const HttpOptions& options) {
    return start(std::move(url), HttpRequest::Method::Get, options);
}

std::shared_ptr<HttpRequest> HttpClient::head(std::string url, const HttpOptions& options) {
    return start(std::move(url), HttpRequest::Method::Head, options);
}

std::shared_ptr<HttpRequest> HttpClient::start(std::string url, HttpRequest::Method method,
                                               const HttpOptions& options) {
    auto req = std::make_shared<HttpRequest>();
    req->url_ = std::move(url);
    req->method_ = method;
    req->cap_ = options.maxResponseBytes;
    // A file:// URL is read here, whole, inside the frame: a FIFO would stall the main thread for
    // ever, and a folder or a device is no content either.
    if (auto path = files::pathFromFileUrl(req->url_); path && !files::isFile(*path)) {
        req->done_ = true;
        req->networkError_ = true;
        req->error_ = files::exists(*path) ? *path + " is not a regular file" : "no file at " + *path;
        return req;
    }
    if (auto path = files::pathFromFileUrl(req->url_)) {
        readLocal(*req, *path);
        req->local_ = true;
        active_.push_back(req);
        return req;
    }
    if (!startNetwork(req, options)) {
        req->done_ = true;
        req->networkError_ = true;
        // Keeps a more specific message if startNetwork() set one.
        if (req->error_.empty()) req->error_ = "cannot start a request";
        return req;
    }
    active_.push_back(req);
    return req;
}

void HttpClient::abortAll() {
    // Iterates over a copy because abort() erases from active_, which would invalidate the loop's
    // iterators.
    auto running = active_;
    for (auto& r : running) r->abort();
}

}  // namespace eng
