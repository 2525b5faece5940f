// libcurl, loaded the first time a request goes to the network.
//
// The executable does not link libcurl: with its TLS, Kerberos and LDAP stack it is a quarter of
// the shared libraries the game would load at start-up, and a game on packed content never needs it
// (Http.cpp reads file:// URLs itself). The curl functions Http.cpp calls are defined here instead;
// the first call opens the system's libcurl and each forwards to the real function. When libcurl
// cannot be opened, the calls fail the way curl reports running out of resources: init functions
// give null, the others an error code, so requests end as network errors.
// curl.h would turn the option setters into type-checking macros; these are the functions.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"

namespace {

struct Curl {
    void* lib = nullptr;
    CURLcode (*global_init)(long) = nullptr;
    void (*global_cleanup)() = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_setopt)(CURLM*, CURLMoption, ...) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

const Curl& curl() {
    static Curl c;
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* name : {"libcurl.so.4", "libcurl.so"})
            if ((c.lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!c.lib) {
            eng::log::error(std::string("cannot load libcurl: ") + dlerror() + "; web requests will fail");
            return;
        }
        auto get = [](auto& fn, const char* symbol) { fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(c.lib, symbol)); };
        get(c.global_init, "curl_global_init");
        get(c.global_cleanup, "curl_global_cleanup");
        get(c.multi_init, "curl_multi_init");
        get(c.multi_setopt, "curl_multi_setopt");
        get(c.multi_cleanup, "curl_multi_cleanup");
        get(c.multi_add_handle, "curl_multi_add_handle");
        get(c.multi_remove_handle, "curl_multi_remove_handle");
        get(c.multi_perform, "curl_multi_perform");
        get(c.multi_info_read, "curl_multi_info_read");
        get(c.multi_poll, "curl_multi_poll");
        get(c.easy_init, "curl_easy_init");
        get(c.easy_setopt, "curl_easy_setopt");
        get(c.easy_getinfo, "curl_easy_getinfo");
        get(c.easy_cleanup, "curl_easy_cleanup");
        get(c.easy_strerror, "curl_easy_strerror");
        get(c.slist_append, "curl_slist_append");
        get(c.slist_free_all, "curl_slist_free_all");
        if (!c.easy_setopt || !c.multi_perform || !c.easy_init || !c.multi_init) {
            eng::log::error("the libcurl found lacks functions the game uses; web requests will fail");
            dlclose(c.lib);
            c = Curl{};
        }
    });
    return c;
}

// One option's argument, read as the option's number says it is passed (curl.h's CURLOPTTYPE_*):
// longs below 10000, curl_off_t from 30000, pointers otherwise.
struct OptionArgument {
    enum { Long, OffT, Pointer } kind;
    long l = 0;
    curl_off_t o = 0;
    void* p = nullptr;
};
OptionArgument readArgument(int option, va_list& args) {
    OptionArgument a{OptionArgument::Pointer};
    const int type = option / 10000 * 10000;
    if (type == CURLOPTTYPE_LONG) {
        a.kind = OptionArgument::Long;
        a.l = va_arg(args, long);
    } else if (type == CURLOPTTYPE_OFF_T) {
        a.kind = OptionArgument::OffT;
        a.o = va_arg(args, curl_off_t);
    } else {
        a.p = va_arg(args, void*);
    }
    return a;
}

template <class F, class H, class O>
auto forwardOption(F fn, H handle, O option, const OptionArgument& a) {
    switch (a.kind) {
        case OptionArgument::Long: return fn(handle, option, a.l);
        case OptionArgument::OffT: return fn(handle, option, a.o);
        default: return fn(handle, option, a.p);
    }
}

}  // namespace

// curl.h declares the option setters with an enum as the last named parameter, as C allows; in C++
// va_start after an enum is formally undefined, though every ABI the game runs on places the
// variable arguments the same either way (libcurl, in C, does the very same).
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) { return curl().global_init ? curl().global_init(flags) : CURLE_FAILED_INIT; }
void curl_global_cleanup(void) {
    if (curl().global_cleanup) curl().global_cleanup();
}
CURLM* curl_multi_init(void) { return curl().multi_init ? curl().multi_init() : nullptr; }
CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
    if (!curl().multi_setopt) return CURLM_INTERNAL_ERROR;
    va_list args;
    va_start(args, option);
    const OptionArgument a = readArgument(static_cast<int>(option), args);
    va_end(args);
    return forwardOption(curl().multi_setopt, multi, option, a);
}
CURLMcode curl_multi_cleanup(CURLM* multi) { return curl().multi_cleanup ? curl().multi_cleanup(multi) : CURLM_INTERNAL_ERROR; }
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
    return curl().multi_add_handle ? curl().multi_add_handle(multi, easy) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
    return curl().multi_remove_handle ? curl().multi_remove_handle(multi, easy) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    return curl().multi_perform ? curl().multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}
CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    return curl().multi_info_read ? curl().multi_info_read(multi, left) : nullptr;
}
CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ret) {
    return curl().multi_poll ? curl().multi_poll(multi, extra, count, timeoutMs, ret) : CURLM_INTERNAL_ERROR;
}
CURL* curl_easy_init(void) { return curl().easy_init ? curl().easy_init() : nullptr; }
CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
    if (!curl().easy_setopt) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    const OptionArgument a = readArgument(static_cast<int>(option), args);
    va_end(args);
    return forwardOption(curl().easy_setopt, easy, option, a);
}
CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
    if (!curl().easy_getinfo) return CURLE_FAILED_INIT;
    // Every kind of information is handed back through a pointer.
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return curl().easy_getinfo(easy, info, out);
}
void curl_easy_cleanup(CURL* easy) {
    if (curl().easy_cleanup) curl().easy_cleanup(easy);
}
const char* curl_easy_strerror(CURLcode code) {
    return curl().easy_strerror ? curl().easy_strerror(code) : "libcurl could not be loaded";
}
struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
    return curl().slist_append ? curl().slist_append(list, text) : nullptr;
}
void curl_slist_free_all(struct curl_slist* list) {
    if (curl().slist_free_all) curl().slist_free_all(list);
}

}  // extern "C"
