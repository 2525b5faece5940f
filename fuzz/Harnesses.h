// The fuzz harnesses: one entry point per reader of files the game takes from outside, each fed
// the bytes of one file. A harness returns 0; a broken promise of the reader (a round trip that
// does not hold) aborts with a message, and a crash, a hang or a runaway allocation is the
// sanitizers' and the fuzzer's to report.
//
// The same entry points serve libFuzzer (fuzz/FuzzMain.cpp, the `fuzz` preset) and the normal test
// run, which replays every seed and every past finding through them (tests/fuzz/).
//
// Seeds: fuzz/seeds.txt names the shipped files each harness starts from; fuzz/corpus/<name>/
// holds hand-made seeds and fuzz/crashes/<name>/ every input that once failed; fuzz/dict/<name>.dict
// is the harness's dictionary.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

using Run = int (*)(const uint8_t* data, size_t size);

// The save file through the whole start-up read and a re-save. The first byte chooses the form:
// bit 0 set, the rest is written in the hex form (else as it is); bit 1 set, the debug switch is on.
int save(const uint8_t* data, size_t size);
// A content file through the game's reader, and what the board makes of every level it accepts.
int content(const uint8_t* data, size_t size);
// The preferences file.
int prefs(const uint8_t* data, size_t size);
// A template (~PREFABS/<name>.json): built, instanced and dumped.
int templates(const uint8_t* data, size_t size);
// A scene file (Scenes/scene<N>.json): read detached, instanced and dumped.
int scenes(const uint8_t* data, size_t size);
// A picture file: decoded, and what decodes is encoded and decoded again.
int pictures(const uint8_t* data, size_t size);

struct Harness {
    std::string_view name;
    Run run;
};
inline constexpr Harness kHarnesses[] = {{"save", save},         {"content", content}, {"prefs", prefs},
                                         {"templates", templates}, {"scenes", scenes},   {"pictures", pictures}};

}  // namespace fuzz
