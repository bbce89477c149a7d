#pragma once
// How the flow pages show and take the tank's contents and the target rates: in gallons or
// pounds unless the volume unit is metric, per acre unless the area unit is metric, the
// controller's litres or kilograms per hectare inside. The pad for the tank opens on the amount
// last filled, and only an amount the pilot entered fills the tank and becomes the one Reset
// refills to: a cancelled pad changes nothing. User-interface thread.
#include <atomic>
#include <string>

class FlowPageUnits {
public:
    // A volume (litres or kilograms) to the nearest whole unit shown, "%5d".
    static std::string VolumeText(double litres);
    // A rate per hectare in the units shown, "%9.4lf".
    static std::string RateText(double perHectare);
    // A rate typed in the units shown, per hectare.
    static double RateFromShown(double shown);
    // The quantity's name ("Gallons", "Liters", "Lb", "Kg") and the rate's short label: three
    // letters of it over four of the area's name ("Gal/Acre", "Kg/Hect").
    static std::string QuantityName();
    static std::string RateLabel();
    static std::string AreaName();

    // The tank pad's units text by the controller's mode and the volume unit: a volume or a
    // weight (gallons, litres, pounds, kilograms), never a rate per area; and the amount last
    // filled in the units the pad shows.
    static std::string PadUnits();
    static double PadValue(double litres);
    // An amount entered on the pad: the contents and the amount last filled become it, and the
    // document's "Previous Spray Unit" the volume unit.
    static void Fill(std::atomic<double>& contents, std::atomic<double>& lastFilled, double entered);
};
