// Records mapped to and from JSON by field name.
//
// A record describes its fields once, for reading and writing alike:
//
//   struct LevelInfo {
//       std::string name; int number = 0; std::vector<int> hints;
//       template <class IO> void fields(IO& io) { io("name", name); io("number", number); io("hints", hints); }
//   };
//
// Reading is lenient the way plain record readers are: a missing field keeps its default, an unknown
// field is ignored, null keeps the default. A field of the wrong kind throws `JsonError` whose message
// names the JSON path ("Levels[3].number: expected a number, got string"). Enumerations are numbers.
// A whole number outside the range of its field's type (a damaged or hostile file: "coinsCount":
// 1e30) is not an error: the nearest value of the range is used, with a logged warning naming the
// path, so one bad number does not cost a whole record.
// Writing keeps the declaration order of the fields.
//
// Field types: bool, integers, floating point, enumerations, std::string, records with fields(),
// std::vector<T>, std::optional<T> (absent or null reads as empty; empty writes null) and maps from
// string to T (std::map, std::unordered_map; JSON objects).
#pragma once
#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct JsonReader {
    const Json& node;
    std::string path;

    template <class T>
    void operator()(const char* name, T& out) {
        auto it = node.find(name);
        if (it == node.end() || it->is_null()) return;
        // Plain values are read without building their path text; only a failure (re-read through
        // the full reader, which throws) pays for the message.
        if constexpr (isLeaf<T>) {
            if (readLeaf(*it, out)) return;
        }
        read(*it, out, path.empty() ? std::string(name) : path + "." + name);
    }

    // Values read without a path of their own: numbers, bools, enumerations, strings.
    template <class T>
    static constexpr bool isLeaf = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string>;

    // Reads a leaf when `j` has the right kind; false (and `out` untouched) otherwise.
    template <class T>
    static bool readLeaf(const Json& j, T& out) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return false;
            out = j.get<bool>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) return false;
            out = j.get_ref<const std::string&>();
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> v{};
            if (!j.is_number_integer() || wholeNumber(j, v) != Whole::Exact) return false;
            out = static_cast<T>(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!j.is_number() || std::abs(j.get<double>()) > std::numeric_limits<T>::max()) return false;
            out = static_cast<T>(j.get<double>());
        } else if constexpr (std::is_same_v<T, char32_t>) {
            return false;  // no reader for single characters: the full reader reports it
        } else {
            // Whole floats, values out of range and errors take the full path.
            if (!j.is_number_integer()) return false;
            T v{};
            if (wholeNumber(j, v) != Whole::Exact) return false;
            out = v;
        }
        return true;
    }

    enum class Whole { Exact, Clamped, NotWhole };
    // `j` as a whole number of type T: exactly, clamped to T's range, or not at all (not a number,
    // a fraction). Never converts a value that T cannot hold.
    template <class T>
        requires std::is_integral_v<T>
    static Whole wholeNumber(const Json& j, T& out) {
        using L = std::numeric_limits<T>;
        auto fromInteger = [&out](auto v) {
            if (std::in_range<T>(v)) {
                out = static_cast<T>(v);
                return Whole::Exact;
            }
            out = std::cmp_less(v, 0) ? L::min() : L::max();
            return Whole::Clamped;
        };
        if (j.is_number_unsigned()) return fromInteger(j.get<std::uint64_t>());
        if (j.is_number_integer()) return fromInteger(j.get<std::int64_t>());
        if (!j.is_number_float()) return Whole::NotWhole;
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) return Whole::NotWhole;
        // -2^63 and 2^63 are exact doubles; between them the conversion to 64 bits is defined.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
            out = d < 0 ? L::min() : L::max();
            return Whole::Clamped;
        }
        return fromInteger(static_cast<std::int64_t>(d));
    }
    template <class T>
    static void warnClamped(const std::string& where, const Json& j, T used) {
        std::string at = source.empty() ? std::string() : std::string(source) + ": ";
        if (!where.empty()) at += where + ": ";
        log::warning(at + j.dump() + " is out of range; " + Json(used).dump() + " is used");
    }
    // The file being read by fromJsonText on this thread, for the warnings above.
    static inline thread_local std::string_view source;

    static const char* kind(const Json& j) { return j.type_name(); }

    [[noreturn]] static void fail(const std::string& where, const char* expected, const Json& j) {
        throw JsonError((where.empty() ? std::string() : where + ": ") + "expected " + expected + ", got " + kind(j));
    }

    static void read(const Json& j, bool& out, const std::string& where) {
        if (!j.is_boolean()) fail(where, "true or false", j);
        out = j.get<bool>();
    }
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char32_t>)
    static void read(const Json& j, T& out, const std::string& where) {
        switch (wholeNumber(j, out)) {
            case Whole::Exact: return;
            case Whole::Clamped: warnClamped(where, j, out); return;
            case Whole::NotWhole: fail(where, "a whole number", j);
        }
    }
    template <class T>
        requires std::is_floating_point_v<T>
    static void read(const Json& j, T& out, const std::string& where) {
        if (!j.is_number()) fail(where, "a number", j);
        const double d = j.get<double>();
        if (std::abs(d) <= std::numeric_limits<T>::max()) {
            out = static_cast<T>(d);
            return;
        }
        out = d < 0 ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
        warnClamped(where, j, out);
    }
    template <class T>
        requires std::is_enum_v<T>
    static void read(const Json& j, T& out, const std::string& where) {
        if (!j.is_number_integer()) fail(where, "a number", j);
        std::underlying_type_t<T> v{};
        if (wholeNumber(j, v) == Whole::Clamped) warnClamped(where, j, v);
        out = static_cast<T>(v);
    }
    static void read(const Json& j, std::string& out, const std::string& where) {
        if (!j.is_string()) fail(where, "a string", j);
        out = j.get<std::string>();
    }
    template <class T>
    static void read(const Json& j, std::vector<T>& out, const std::string& where) {
        if (!j.is_array()) fail(where, "a list", j);
        out.clear();
        out.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            T item{};
            if constexpr (isLeaf<T>) {
                if (readLeaf(j[i], item)) {
                    out.push_back(std::move(item));
                    continue;
                }
            }
            read(j[i], item, where + "[" + std::to_string(i) + "]");
            out.push_back(std::move(item));
        }
    }
    template <class T>
    static void read(const Json& j, std::optional<T>& out, const std::string& where) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        T value{};
        read(j, value, where);
        out = std::move(value);
    }
    template <class Map>
        requires(std::is_same_v<typename Map::key_type, std::string> &&
                 (std::is_same_v<Map, std::map<std::string, typename Map::mapped_type, typename Map::key_compare>> ||
                  std::is_same_v<Map, std::unordered_map<std::string, typename Map::mapped_type>>))
    static void read(const Json& j, Map& out, const std::string& where) {
        if (!j.is_object()) fail(where, "an object", j);
        out.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename Map::mapped_type value{};
            read(*it, value, where + "." + it.key());
            out.emplace(it.key(), std::move(value));
        }
    }
    template <class T>
        requires requires(T& t, JsonReader& r) { t.fields(r); }
    static void read(const Json& j, T& out, const std::string& where) {
        if (!j.is_object()) fail(where, "an object", j);
        JsonReader r{j, where};
        out.fields(r);
    }
};

struct JsonWriter {
    OrderedJson& node;

    template <class T>
    void operator()(const char* name, const T& value) {
        node[name] = write(value);
    }

    static OrderedJson write(bool v) { return v; }
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char32_t>)
    static OrderedJson write(T v) {
        return v;
    }
    template <class T>
        requires std::is_enum_v<T>
    static OrderedJson write(T v) {
        return static_cast<long long>(v);
    }
    static OrderedJson write(const std::string& v) { return v; }
    template <class T>
    static OrderedJson write(const std::vector<T>& v) {
        OrderedJson a = OrderedJson::array();
        for (const auto& item : v) a.push_back(write(item));
        return a;
    }
    template <class T>
    static OrderedJson write(const std::optional<T>& v) {
        return v ? write(*v) : OrderedJson(nullptr);
    }
    // Maps are written in their own iteration order (sorted for std::map).
    template <class Map>
        requires(std::is_same_v<typename Map::key_type, std::string> &&
                 (std::is_same_v<Map, std::map<std::string, typename Map::mapped_type, typename Map::key_compare>> ||
                  std::is_same_v<Map, std::unordered_map<std::string, typename Map::mapped_type>>))
    static OrderedJson write(const Map& m) {
        OrderedJson o = OrderedJson::object();
        for (const auto& [k, v] : m) o[k] = write(v);
        return o;
    }
    template <class T>
        requires requires(T& t, JsonWriter& w) { t.fields(w); }
    static OrderedJson write(const T& v) {
        OrderedJson o = OrderedJson::object();
        JsonWriter w{o};
        const_cast<T&>(v).fields(w);  // fields() only reads through a writer
        return o;
    }
};

// Parses JSON text. Every refusal of the JSON library becomes a JsonError: a syntax error ("not
// valid JSON (...)" with its byte position), or a number no double can hold (1e400, a run of 400
// digits), which names the JSON path where it stands ("Levels[3].number: number out of range
// (1e400)"). `source` (a file name) prefixes the message.
Json parseJson(std::string_view text, std::string_view source = {});

// Parses `text` into a record. Throws JsonError naming what is wrong (as parseJson, or the path of a
// field of the wrong kind). `source` prefixes the message (a file name).
template <class T>
T fromJsonText(std::string_view text, std::string_view source = {}) {
    Json j = parseJson(text, source);
    T out{};
    struct Source {
        std::string_view before = JsonReader::source;
        explicit Source(std::string_view s) { JsonReader::source = s; }
        ~Source() { JsonReader::source = before; }
    } named(source);
    try {
        JsonReader::read(j, out, std::string());
    } catch (const JsonError& e) {
        throw JsonError((source.empty() ? std::string() : std::string(source) + ": ") + e.what());
    }
    return out;
}

// Writes a record as JSON text: compact by default, indented by 4 spaces when `indented`.
template <class T>
std::string toJsonText(const T& value, bool indented = false) {
    return JsonWriter::write(value).dump(indented ? 4 : -1);
}

}  // namespace eng
