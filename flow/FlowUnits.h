#pragma once
// The unit factors of the flow controllers' protocols: litres and kilograms per hectare inside,
// US gallons, acres, pounds and knots on the wire and in the maps.
namespace flowunits {

constexpr double kLitresPerGallon = 3.7854118177907163;
constexpr double kGallonsPerLitre = 0.26417205;
// Rates per hectare to rates per acre in gallons (liquid) or pounds (dry), and back.
constexpr double kGalPerAcreFromLitresPerHa = 0.1069066357161074;
constexpr double kLbPerAcreFromKgPerHa = 0.8921791216197045;
constexpr double kLitresPerHaFromGalPerAcre = 9.353956312454907;
constexpr double kKgPerHaFromLbPerAcre = 1.120851156194456;
constexpr double kAcresPerHectare = 2.471053814671653;
constexpr double kHectaresPerAcre = 0.40468564224;
constexpr double kPoundsPerKilogram = 2.2046226218487757;
constexpr double kKnotsPerMs = 1.9438097810218977;
constexpr double kKmhPerMs = 3.6;

}  // namespace flowunits
