// One libFuzzer binary per harness: LEXIPIC_FUZZ_HARNESS names the entry point (fuzz/Harnesses.h).
#include "fuzz/Harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::LEXIPIC_FUZZ_HARNESS(data, size); }
