// Addresses on the content server, built from the base address and names.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Common {

// Joins `parts` into one absolute address: blanks and '/' are trimmed from both ends of each part,
// parts left empty are dropped, and the rest are joined with single slashes. The result is returned
// in escaped form: every byte an address may not hold as it is (blanks, control characters, `"<>\^`{|}`,
// bytes of non-ASCII UTF-8, a '%' that starts no %-escape) becomes a %-escape; '/', '?', '#' and
// existing %-escapes stay as they are, so a name holding one of those changes the address's meaning
// (callers check names first). Nothing else is changed: no slash is added after a bare host, and dot
// segments are not resolved.
//
//   BuildUrl({"http://127.0.0.1:8080/game/", "pictures", "Wild animals", "1.png"})
//     == "http://127.0.0.1:8080/game/pictures/Wild%20animals/1.png"
//
// nullopt when the first part does not start with a scheme, "://" and a host that needs no escape.
std::optional<std::string> BuildUrl(const std::vector<std::string_view>& parts);

}  // namespace Common
