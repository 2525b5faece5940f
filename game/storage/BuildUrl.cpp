/*
 * Joins address parts with single slashes and percent-escapes what an address cannot hold. The
 * joined text must begin with a scheme and a host, otherwise the result is empty. That check runs
 * before escaping, so a bad host is refused, not escaped.
 */
#include "game/storage/BuildUrl.h"

namespace Common {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters an address holds unescaped (RFC 3986: unreserved, reserved and '%').
bool allowedInAddress(char c) {
    if (isAlpha(c) || isDigit(c)) return true;
    switch (c) {
        case '-': case '.': case '_': case '~':
        case ':': case '/': case '?': case '#': case '[': case ']': case '@':
        case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
            return true;
        default:
            return false;
    }
}

// Slashes go too, so "a/" and "/b" join as "a/b", and a part of just "/" becomes empty and is
// skipped.
std::string_view trimmed(std::string_view s) {
    auto trim = [](char c) { return c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && trim(s.front())) s.remove_prefix(1);
    while (!s.empty() && trim(s.back())) s.remove_suffix(1);
    return s;
}

// "scheme://host[:port]" with a host that is already a valid address part.
bool startsAbsolute(std::string_view s) {
    size_t i = 0;
    if (s.empty() || !isAlpha(s[0])) return false;
    while (i < s.size() && (isAlpha(s[i]) || isDigit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
    if (s.substr(i, 3) != "://") return false;
    i += 3;
    const size_t hostStart = i;
    while (i < s.size() && s[i] != '/' && s[i] != '?' && s[i] != '#') {
        // Percent signs are refused in the host even though the rest of the address may hold them.
        if (!allowedInAddress(s[i]) || s[i] == '%') return false;
        ++i;
    }
    return i > hostStart;
}

}  // namespace

std::optional<std::string> BuildUrl(const std::vector<std::string_view>& parts) {
    std::string joined;
    for (std::string_view p : parts) {
        p = trimmed(p);
        if (p.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += p;
    }
    if (!startsAbsolute(joined)) return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(joined.size() + 16);
    for (size_t i = 0; i < joined.size(); ++i) {
        const char c = joined[i];
        // A valid escape is kept, so "%20" is not escaped twice; a lone percent sign, as in "50%",
        // becomes "50%25".
        const bool keep = c == '%' ? i + 2 < joined.size() && isHex(joined[i + 1]) && isHex(joined[i + 2])
                                   : allowedInAddress(c);
        if (keep) {
            out += c;
        } else {
            // Unsigned, because a negative char would give a negative index into kHex. Byte 0xC3
            // becomes "%C3".
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

}  // namespace Common
