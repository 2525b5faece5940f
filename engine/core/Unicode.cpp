/*
 * Converts between UTF-8 and code points through utf8proc and maps case one code point at a time.
 * The string case functions decode, map and encode again, so a damaged byte leaves them as U+FFFD.
 * Composition works on the UTF-8 bytes directly and keeps no state, like the rest.
 */
#include "engine/core/Unicode.h"

#include <cstdlib>
#include <memory>

#include <utf8proc.h>

namespace eng::unicode {

namespace {
// Surrogates (D800 to DFFF) and values above 10FFFF have no UTF-8 form.
bool isScalar(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }
}  // namespace

std::u32string decode(std::string_view utf8) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is enough room.
    out.reserve(utf8.size());
    auto* p = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(utf8.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        // Skipping just one byte after an error lets decoding pick up at the next good sequence
        // and keeps the loop advancing.
        if (n <= 0) {
            out.push_back(kReplacement);
            n = 1;
        } else {
            out.push_back(static_cast<char32_t>(cp));
        }
        p += n;
        left -= n;
    }
    return out;
}

std::string encode(char32_t c) {
    if (!isScalar(c)) c = kReplacement;
    utf8proc_uint8_t buf[4];
    utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
    return std::string(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

std::string encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) out += encode(c);
    return out;
}

size_t length(std::string_view utf8) { return decode(utf8).size(); }

char32_t toLower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (!isScalar(c)) return c;
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

char32_t toUpper(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (!isScalar(c)) return c;
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

std::u32string toLower(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t& c : out) c = toLower(c);
    return out;
}

std::string toLower(std::string_view utf8) { return encode(toLower(decode(utf8))); }

std::string toUpper(std::string_view utf8) {
    std::u32string t = decode(utf8);
    for (char32_t& c : t) c = toUpper(c);
    return encode(t);
}

// An upper-case `c` also comes back as itself: for 'A' the round trip gives 'a', which differs, so
// `c` is returned.
char32_t displayUpper(char32_t c) {
    char32_t u = toUpper(c);
    return toLower(u) == c ? u : c;
}

std::string displayUpper(std::string_view utf8) {
    std::u32string t = decode(utf8);
    for (char32_t& c : t) c = displayUpper(c);
    return encode(t);
}

std::string nfc(std::string_view utf8) {
    // utf8proc_NFC reads up to a NUL, which a string_view need not have.
    std::string zeroTerminated(utf8);
    utf8proc_uint8_t* raw = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(zeroTerminated.c_str()));
    if (!raw) return zeroTerminated;
    // The result is allocated with malloc, so free must release it.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(raw, &std::free);
    return std::string(reinterpret_cast<const char*>(raw));
}

}  // namespace eng::unicode
