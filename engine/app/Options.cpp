#include "engine/app/Options.h"

#include <charconv>

namespace eng::app {
namespace {
std::map<std::string, std::string> gExtra;

bool parseInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::optional<std::string> option(const std::string& name) {
    auto it = gExtra.find(name);
    if (it == gExtra.end()) return std::nullopt;
    return it->second;
}
void setExtraOptions(std::map<std::string, std::string> extra) { gExtra = std::move(extra); }

std::string usage() {
    return "usage: lexipic [--headless] [--size WxH] [--frames N] [--seed N] [--data-dir DIR] [--assets DIR]\n"
           "               [--screenshot FILE] [--automation] [--category NAME]\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--automation") {
            o.automation = true;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 8192 || h > 8192) {
                error = "--size takes WIDTHxHEIGHT (16..8192), got \"" + v + "\"";
                return std::nullopt;
            }
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, o.frames) || o.frames < 0) {
                error = "--frames takes a whole number, got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            long long s = 0;
            if (!parseInt(v, s) || s < 0 || s > 0xFFFFFFFFll) {
                error = "--seed takes a whole number, got \"" + v + "\"";
                return std::nullopt;
            }
            o.seed = unsigned(s);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--help" || a == "-h") {
            error = "help";
            return std::nullopt;
        } else if (a.rfind("--", 0) == 0 && a.size() > 2) {
            std::string name = a.substr(2);
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.extra[name] = args[++i];
            else o.extra[name] = "1";
        } else {
            error = "unknown argument \"" + a + "\"";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace eng::app
