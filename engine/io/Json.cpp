#include "engine/io/Json.h"

namespace eng {
namespace {

// Where the parser stood when it gave up, as a JSON path ("Levels[3].number"). Only called after
// a failed parse, so the second pass over the text costs nothing in normal runs. The number that
// failed has not raised a value event yet: in the innermost list its index is the count so far,
// while every outer list is inside the element it has already counted.
std::string pathOfFailure(std::string_view text) {
    struct Frame {
        bool list = false;
        std::string key;
        size_t count = 0;
    };
    std::vector<Frame> stack;
    auto element = [&stack] {
        if (!stack.empty() && stack.back().list) ++stack.back().count;
    };
    Json::parser_callback_t track = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                element();
                stack.push_back({false, {}, 0});
                break;
            case Json::parse_event_t::array_start:
                element();
                stack.push_back({true, {}, 0});
                break;
            case Json::parse_event_t::key:
                if (!stack.empty() && parsed.is_string()) stack.back().key = parsed.get<std::string>();
                break;
            case Json::parse_event_t::value: element(); break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                if (!stack.empty()) stack.pop_back();
                break;
        }
        return true;
    };
    try {
        (void)Json::parse(text.begin(), text.end(), track);
    } catch (const Json::exception&) {
    }
    std::string path;
    for (size_t i = 0; i < stack.size(); ++i) {
        const Frame& f = stack[i];
        if (f.list) {
            const bool innermost = i + 1 == stack.size();
            path += "[" + std::to_string(innermost ? f.count : f.count - 1) + "]";
        } else {
            path += (path.empty() ? "" : ".") + f.key;
        }
    }
    return path;
}

// The number the library quotes in its message ("number overflow parsing '1e400'"), shortened
// when it is a long run of digits.
std::string quotedNumber(const std::string& message) {
    const size_t open = message.find('\'');
    const size_t close = message.rfind('\'');
    if (open == std::string::npos || close <= open) return "?";
    std::string number = message.substr(open + 1, close - open - 1);
    constexpr size_t kShown = 24;
    if (number.size() > kShown + 8) number = number.substr(0, kShown) + "... " + std::to_string(number.size()) + " characters";
    return number;
}

}  // namespace

Json parseJson(std::string_view text, std::string_view source) {
    const std::string prefix = source.empty() ? std::string() : std::string(source) + ": ";
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::out_of_range& e) {
        const std::string path = pathOfFailure(text);
        throw JsonError(prefix + (path.empty() ? "" : path + ": ") + "number out of range (" + quotedNumber(e.what()) + ")");
    } catch (const Json::exception& e) {
        throw JsonError(prefix + "not valid JSON (" + e.what() + ")");
    }
}

}  // namespace eng
