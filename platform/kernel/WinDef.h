#pragma once
// The few Windows base types and constants the program's code names, with their Windows values.
#include <cstdint>

constexpr uint32_t INFINITE = 0xFFFFFFFFu;

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
};

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
