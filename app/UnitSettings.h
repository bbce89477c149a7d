#pragma once
// The units the pilot reads numbers in: one system for the whole program ("Global Units") and
// one unit per quantity, all from the [Units] section. Values inside the program stay metric;
// these only pick how they are shown and typed.
//
// Threads: the settings are written on the user-interface thread and read by the flight log
// and the flow cycle on theirs, so each is an atomic.
#include <atomic>

// The index of a unit in every unit list.
enum UnitIndex : int {
    UNITS_US = 0,
    UNITS_NAUTICAL = 1,
    UNITS_METRIC = 2,
};

struct UnitSettings {
    // "US", "Nautical", "Metric": the stored names of every [Units] row.
    static constexpr const char* kSystemNames[] = {"US", "Nautical", "Metric", nullptr};

    std::atomic<int> UnitSystem{UNITS_US};
    // The system last applied to the screen; equal to UnitSystem after every settings read.
    std::atomic<int> UnitsInEffect{UNITS_US};
    std::atomic<int> Distance{UNITS_US};
    std::atomic<int> Speed{UNITS_US};
    std::atomic<int> Volume{UNITS_US};
    std::atomic<int> Area{UNITS_US};
    std::atomic<int> Altitude{UNITS_US};
    std::atomic<int> XTrack{UNITS_US};
    std::atomic<int> Temperature{UNITS_US};
};

extern UnitSettings g_Units;
