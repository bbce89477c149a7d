#include "app/UnitSettings.h"

UnitSettings g_Units;

namespace {

// Indexed by the unit value: US, Nautical, Metric.
constexpr const char* kUnitNames[UQ_COUNT][3] = {
    {"Feet", "Feet", "Meters"},        // distance, altitude, cross track
    {"MPH", "KTS", "KPH"},             // speed
    {"Gallons", "Gallons", "Liters"},  // liquid product
    {"Lb", "Lb", "Kg"},                // dry product
    {"Acres", "Acres", "Hectares"},    // area
    {"F", "F", "C"},                   // temperature
};

constexpr UnitConversion kConversions[UC_COUNT] = {
    {3.280839895013123, 0.3048, 0.0},                                     // metres, feet
    {0.0006213711922373339, 1609.344, 0.0},                               // metres, statute miles
    {0.0005399579113607253, 1.0 / 0.0005399579113607253, 0.0},            // metres, nautical miles
    {0.001, 1000.0, 0.0},                                                 // metres, kilometres
    {2.236936296, 0.44704, 0.0},                                          // m/s, miles per hour
    {1.9438097810218977, 0.5144536310925861, 0.0},                        // m/s, knots
    {3.6, 0.2777777777777778, 0.0},                                       // m/s, km/h
    {0.26417205, 3.7854118177907163, 0.0},                                // litres, US gallons
    {2.2046226218487757, 0.45359237, 0.0},                                // kilograms, pounds
    {2.471053814671653, 0.40468564224, 0.0},                              // hectares, acres
    {0.1069066357161074, 1.0 / 0.1069066357161074, 0.0},                  // l/ha, gal/acre
    {0.8921791216197045, 1.0 / 0.8921791216197045, 0.0},                  // kg/ha, lb/acre
    {1.8, 0.5555555555555556, 32.0},                                      // Celsius, Fahrenheit
    {0.29530031526763667, 1.0 / 0.29530031526763667, 0.0},                // kPa, inches of mercury
    {39.37007874015747, 0.0254, 0.0},                                     // metres, inches
    {100.0, 0.01, 0.0},                                                   // metres, centimetres
};

}  // namespace

const char* UnitName(UnitQuantity quantity, int unit)
{
    if (quantity < 0 || quantity >= UQ_COUNT)
        quantity = UQ_DISTANCE;
    if (unit < UNITS_US || unit > UNITS_METRIC)
        unit = UNITS_US;
    return kUnitNames[quantity][unit];
}

const UnitConversion& GetUnitConversion(UnitConversionId id)
{
    return kConversions[id >= 0 && id < UC_COUNT ? id : UC_METRES_FEET];
}

double ToShownUnit(UnitConversionId id, double internal)
{
    const UnitConversion& c = GetUnitConversion(id);
    return internal * c.factor + c.offset;
}

double FromShownUnit(UnitConversionId id, double shown)
{
    const UnitConversion& c = GetUnitConversion(id);
    return (shown - c.offset) * c.back;
}
