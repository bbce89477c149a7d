#pragma once
// The units the pilot reads numbers in: one system for the whole program ("Global Units") and
// one unit per quantity, all from the [Units] section. Values inside the program stay metric
// (metres, metres per second, litres, kilograms, hectares, degrees Celsius, kilopascals);
// these only pick how they are shown and typed, through the names and conversions below.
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

// The quantities whose unit names differ; altitude and cross track are named as distance, dry
// product (weight) apart from liquid volume.
enum UnitQuantity : int {
    UQ_DISTANCE = 0,
    UQ_SPEED,
    UQ_VOLUME,
    UQ_WEIGHT,
    UQ_AREA,
    UQ_TEMPERATURE,
    UQ_COUNT,
};

// The unit's name ("Feet", "KTS", "Liters"...) by quantity and unit value; a value outside 0 to
// 2 is named as US.
const char* UnitName(UnitQuantity quantity, int unit);

// Every conversion between an internal unit and a shown one.
enum UnitConversionId : int {
    UC_METRES_FEET = 0,
    UC_METRES_STATUTE_MILES,
    UC_METRES_NAUTICAL_MILES,
    UC_METRES_KILOMETRES,
    UC_MS_MPH,
    UC_MS_KNOTS,
    UC_MS_KPH,
    UC_LITRES_GALLONS,
    UC_KILOGRAMS_POUNDS,
    UC_HECTARES_ACRES,
    UC_LITRES_HA_GALLONS_ACRE,
    UC_KILOGRAMS_HA_POUNDS_ACRE,
    UC_CELSIUS_FAHRENHEIT,
    UC_KPA_INCHES_HG,
    UC_METRES_INCHES,
    UC_METRES_CENTIMETRES,
    UC_COUNT,
};

// shown = internal * factor + offset; internal = (shown - offset) * back. The back factors are
// the exact ones where a unit is defined by them (0.3048 m a foot), not the factor's inverse.
struct UnitConversion {
    double factor;
    double back;
    double offset;
};

const UnitConversion& GetUnitConversion(UnitConversionId id);
double ToShownUnit(UnitConversionId id, double internal);
double FromShownUnit(UnitConversionId id, double shown);
