// What the harnesses share: a scratch folder, quiet logs and the check that ends a run.
#pragma once
#include <string>
#include <string_view>

namespace fuzz {

// A folder of this process, on a RAM disk where there is one (every atomic write flushes to disk),
// removed at exit. Made on first use.
const std::string& scratch();
// The file `name` in the scratch folder holding exactly `bytes`.
std::string writeScratch(const std::string& name, std::string_view bytes);
// Logs are silenced and not kept (a long run would collect them).
void quiet();
// Aborts with `what` when `ok` is false: a promise of the reader did not hold.
void check(bool ok, const char* what);

}  // namespace fuzz
