#pragma once

#include <cstdio>
#include <cstdlib>

// A property that must hold for every input. A broken one prints what was expected and aborts, which libFuzzer
// reports as a crash and saves the input for replay.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);                      \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
