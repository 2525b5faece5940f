/*
 * Turns command-line arguments into an Options value by looking up each "--" name in a fixed table
 * of engine options and in the list of game options it is given. An engine entry stores its value
 * through its own apply function, while a game value passes its optional check and goes into the
 * extra map. The first refusal ends the parse with a reason. Two pieces of state outlive a parse:
 * the list that declareOption fills and the map that setExtraOptions replaces and option reads.
 * The usage text comes from the same table and list, so a new entry appears there too.
 */
#include "engine/app/Options.h"

#include <algorithm>
#include <charconv>

namespace eng::app {
namespace {
// Empty until setExtraOptions hands over a map, so before that option answers nullopt for every
// name.
std::map<std::string, std::string> gExtra;

// The whole string must be a number: from_chars stops at the first character it cannot use, so
// "12px" leaves p short of the end and is refused. An empty string, a leading space or plus sign,
// and a value too large for long long fail as well.
bool parseInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// One engine option: `apply` stores the value in Options, or returns why it is refused.
struct EngineOption {
    const char* name;
    const char* value;
    const char* help;
    // A plain function pointer, so an entry's lambda cannot capture; it works only from o and
    // value.
    std::string (*apply)(Options& o, const std::string& value);
};

const EngineOption kEngineOptions[] = {
    {"headless", "", "no display: fixed 1/60 s frames, rendering to an offscreen target",
     [](Options& o, const std::string&) { return (o.headless = true), std::string(); }},
    {"size", "WxH", "output size in pixels (headless default 1080x1920, window default 540x960)",
     [](Options& o, const std::string& v) {
         // Splits at the first x: "1080x1920" gives 1080 and 1920, while "1080x1920x2" fails
         // because "1920x2" is not a whole number. The size is stored only after both sides pass.
         auto x = v.find('x');
         long long w = 0, h = 0;
         if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) || w < 16 ||
             h < 16 || w > 8192 || h > 8192)
             return "--size takes WIDTHxHEIGHT (16..8192), got \"" + v + "\"";
         o.width = int(w);
         o.height = int(h);
         return std::string();
     }},
    {"frames", "N", "stop after N frames",
     [](Options& o, const std::string& v) {
         // The number lands in o.frames before the sign test; that is harmless because
         // parseOptions drops the whole Options on a refusal.
         if (!parseInt(v, o.frames) || o.frames < 0) return "--frames takes a whole number, got \"" + v + "\"";
         return std::string();
     }},
    {"seed", "N", "seed the random generator",
     [](Options& o, const std::string& v) {
         long long s = 0;
         // Parsed as long long so the range can be checked before the narrowing cast: 4294967295
         // is accepted, 4294967296 is refused instead of wrapping to 0.
         if (!parseInt(v, s) || s < 0 || s > 0xFFFFFFFFll) return "--seed takes a whole number, got \"" + v + "\"";
         o.seed = unsigned(s);
         return std::string();
     }},
    {"data-dir", "DIR", "the persistent data folder (save file, preferences, caches)",
     [](Options& o, const std::string& v) { return (o.dataDir = v), std::string(); }},
    {"assets", "DIR", "run another game's assets folder instead of the bundled one",
     [](Options& o, const std::string& v) { return (o.assetsDir = v), std::string(); }},
    {"screenshot", "FILE", "save the last frame as PNG when the run ends",
     [](Options& o, const std::string& v) { return (o.screenshot = v), std::string(); }},
    {"automation", "", "with --headless: commands on standard input, JSON answers on standard output",
     [](Options& o, const std::string&) { return (o.automation = true), std::string(); }},
    {"ads", "FILL", "the local ads stand-in: fill (every video ready, the default) or no-fill (none ever is)",
     [](Options& o, const std::string& v) {
         if (v != "fill" && v != "no-fill") return "--ads takes fill or no-fill, got \"" + v + "\"";
         o.adsNoFill = v == "no-fill";
         return std::string();
     }},
    {"draw-every-frame", "", "with --headless: draw every frame as a device does (frame cost and memory as a player sees them)",
     [](Options& o, const std::string&) { return (o.drawEveryFrame = true), std::string(); }},
};

const EngineOption* engineOption(const std::string& name) {
    for (const auto& e : kEngineOptions)
        if (name == e.name) return &e;
    return nullptr;
}

// Built on first use, so a static initialiser in another source file can declare an option
// whatever order the files are initialised in.
std::vector<OptionSpec>& declared() {
    static std::vector<OptionSpec> list;
    return list;
}
}  // namespace

bool declareOption(OptionSpec spec) {
    auto& list = declared();
    // "help" has no table entry to clash with, so it is reserved here by name.
    if (spec.name.empty() || spec.name == "help" || engineOption(spec.name) ||
        std::any_of(list.begin(), list.end(), [&](const OptionSpec& o) { return o.name == spec.name; }))
        return false;
    list.push_back(std::move(spec));
    return true;
}
const std::vector<OptionSpec>& declaredOptions() { return declared(); }

std::optional<std::string> option(const std::string& name) {
    auto it = gExtra.find(name);
    if (it == gExtra.end()) return std::nullopt;
    return it->second;
}
void setExtraOptions(std::map<std::string, std::string> extra) { gExtra = std::move(extra); }

std::string usage(const std::string& program, const std::vector<OptionSpec>& gameOptions) {
    struct Line {
        std::string left, help;
    };
    std::vector<Line> lines;
    auto add = [&](const std::string& name, const std::string& value, const std::string& help) {
        lines.push_back({"--" + name + (value.empty() ? "" : " " + value), help});
    };
    for (const auto& e : kEngineOptions) add(e.name, e.value, e.help);
    for (const auto& g : gameOptions) add(g.name, g.value, g.help);
    lines.push_back({"--help", "this text"});
    size_t width = 0;
    for (const auto& l : lines) width = std::max(width, l.left.size());
    std::string out = "usage: " + program + " [OPTION]...\n";
    // The help column starts two spaces after the longest left part. If that is
    // "--draw-every-frame" (18 characters), "--seed N" (8) is followed by 12 spaces.
    for (const auto& l : lines) out += "  " + l.left + std::string(width - l.left.size() + 2, ' ') + l.help + "\n";
    return out;
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& gameOptions,
                                    std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            return o;
        }
        // The size test also refuses a lone "--", which has no name after the dashes.
        if (a.size() <= 2 || a.compare(0, 2, "--") != 0) {
            error = "unknown argument \"" + a + "\"";
            return std::nullopt;
        }
        const std::string name = a.substr(2);
        const EngineOption* engine = engineOption(name);
        auto game = std::find_if(gameOptions.begin(), gameOptions.end(), [&](const OptionSpec& g) { return g.name == name; });
        if (!engine && game == gameOptions.end()) {
            error = "unknown option " + a;
            return std::nullopt;
        }
        const std::string placeholder = engine ? engine->value : game->value;
        // What a switch stores: a game switch puts this "1" in extra, while the engine's switches
        // ignore the value.
        std::string value = "1";
        if (!placeholder.empty()) {
            // Only a double dash counts as the next option, so "--frames -5" gets past this test
            // and is refused by the entry's own range check.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value (" + a + " " + placeholder + ")";
                return std::nullopt;
            }
            // Steps over the value so that the loop does not read it as an argument of its own.
            value = args[++i];
        }
        if (engine) {
            error = engine->apply(o, value);
        } else {
            if (std::string why = game->check ? game->check(value) : std::string(); !why.empty())
                error = a + ": " + why;
            else
                o.extra[name] = value;
        }
        if (!error.empty()) return std::nullopt;
    }
    return o;
}

}  // namespace eng::app
