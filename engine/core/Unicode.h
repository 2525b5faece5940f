// UTF-8 text and Unicode code points.
//
// Strings are UTF-8 everywhere; a letter is one code point (char32_t). Case mapping is the
// per-code-point ("simple") Unicode mapping, so one letter always stays one letter: the German
// "ß" upper-cases to the capital sharp s "ẞ" (U+1E9E), which lower-cases back to "ß" (the full
// mapping "SS" would turn one letter tile into two letters). Invalid UTF-8 bytes decode to U+FFFD, never to nothing, so a
// damaged string keeps its length and never hangs a loop.
#pragma once
#include <string>
#include <string_view>

namespace eng::unicode {

inline constexpr char32_t kReplacement = 0xFFFD;

// Code points of a UTF-8 string (invalid sequences become U+FFFD, one per bad byte).
std::u32string decode(std::string_view utf8);
// UTF-8 of code points (values that are not scalar values are written as U+FFFD).
std::string encode(std::u32string_view text);
std::string encode(char32_t c);
// Number of code points.
size_t length(std::string_view utf8);

// Per-code-point case mapping; code points without a mapping come back unchanged.
char32_t toLower(char32_t c);
char32_t toUpper(char32_t c);
std::string toLower(std::string_view utf8);
std::string toUpper(std::string_view utf8);
std::u32string toLower(std::u32string_view text);

// The upper-case form to show for a letter whose identity is `c`: toUpper(c) when lower-casing
// that gives `c` back, otherwise `c` itself. A shown letter therefore always lower-cases to the
// letter it stands for (Turkish dotless "ı", Greek final "ς" and the long "ſ" upper-case to
// letters that lower-case to something else, so they are shown as they are).
char32_t displayUpper(char32_t c);
std::string displayUpper(std::string_view utf8);

// Canonical composition (NFC): "a" + U+0302 becomes "â", so a decomposed answer plays with the
// same letter tiles as a precomposed one. Invalid UTF-8 is returned unchanged.
std::string nfc(std::string_view utf8);

}  // namespace eng::unicode
