#pragma once
// A fuzz target's own check: a broken promise ends the run so libFuzzer keeps the input.
#include <cstdlib>

inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}
