#pragma once
// A fuzz target's own checks: a broken one stops the program, which the fuzzer (or the
// replay under ctest) reports with the input that did it.
#include <cstdio>
#include <cstdlib>

#define FUZZ_EXPECT(cond)                                                                     \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "%s:%d: expected %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)
