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
// Writing keeps the declaration order of the fields.
#pragma once
#include <nlohmann/json.hpp>

#include <concepts>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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
        read(*it, out, path.empty() ? std::string(name) : path + "." + name);
    }

    static const char* kind(const Json& j) { return j.type_name(); }

    [[noreturn]] static void fail(const std::string& where, const char* expected, const Json& j) {
        throw JsonError(where + ": expected " + expected + ", got " + kind(j));
    }

    static void read(const Json& j, bool& out, const std::string& where) {
        if (!j.is_boolean()) fail(where, "true or false", j);
        out = j.get<bool>();
    }
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char32_t>)
    static void read(const Json& j, T& out, const std::string& where) {
        if (j.is_number_integer()) {
            out = static_cast<T>(j.get<long long>());
        } else if (j.is_number_float() && j.get<double>() == static_cast<double>(static_cast<long long>(j.get<double>()))) {
            out = static_cast<T>(j.get<double>());
        } else {
            fail(where, "a whole number", j);
        }
    }
    template <class T>
        requires std::is_floating_point_v<T>
    static void read(const Json& j, T& out, const std::string& where) {
        if (!j.is_number()) fail(where, "a number", j);
        out = static_cast<T>(j.get<double>());
    }
    template <class T>
        requires std::is_enum_v<T>
    static void read(const Json& j, T& out, const std::string& where) {
        if (!j.is_number_integer()) fail(where, "a number", j);
        out = static_cast<T>(j.get<long long>());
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
            read(j[i], item, where + "[" + std::to_string(i) + "]");
            out.push_back(std::move(item));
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
        requires requires(T& t, JsonWriter& w) { t.fields(w); }
    static OrderedJson write(const T& v) {
        OrderedJson o = OrderedJson::object();
        JsonWriter w{o};
        const_cast<T&>(v).fields(w);  // fields() only reads through a writer
        return o;
    }
};

// Parses `text` into a record. Throws JsonError naming what is wrong (syntax error with its byte
// position, or the path of a field of the wrong kind). `source` prefixes the message (a file name).
template <class T>
T fromJsonText(std::string_view text, std::string_view source = {}) {
    Json j;
    try {
        j = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        throw JsonError((source.empty() ? std::string() : std::string(source) + ": ") + "not valid JSON (" + e.what() + ")");
    }
    T out{};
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
