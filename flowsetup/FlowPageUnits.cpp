/*
 * Converts between the controller's metric amounts and what the flow pages show, and fills the
 * tank from a pad entry. The quantity goes through the flow control's display conversion, and the
 * area step depends on the area unit setting. The unit settings and the control mode are loaded
 * atomically at each call, so a unit change shows on the next call.
 */
#include "flowsetup/FlowPageUnits.h"

#include <cmath>

#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "flow/FlowUnits.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"

namespace {

bool Dry()
{
    return g_FlowControl.CtrlMode.load() == FCM_DRY;
}

bool MetricVolume()
{
    return g_Units.Volume.load() == UNITS_METRIC;
}

bool MetricArea()
{
    return g_Units.Area.load() == UNITS_METRIC;
}

}  // namespace

std::string FlowPageUnits::VolumeText(double litres)
{
    const double shown = g_FlowControl.ToDisplayQuantity(litres);
    // Rounds half up: 12.5 shown gives 13, and -2.5 gives -2.
    return plat::Format("%5d", static_cast<int>(std::floor(shown + 0.5)));
}

std::string FlowPageUnits::RateText(double perHectare)
{
    double shown = g_FlowControl.ToDisplayQuantity(perHectare);
    // Per hectare to per acre: a rate of 10 per hectare divided by the acres per hectare.
    if (!MetricArea())
        shown /= flowunits::kAcresPerHectare;
    return plat::Format("%9.4lf", shown);
}

double FlowPageUnits::RateFromShown(double shown)
{
    double rate = g_FlowControl.FromDisplayQuantity(shown);
    // Dividing by hectares per acre undoes RateText's division, turning per acre back into per
    // hectare.
    if (!MetricArea())
        rate /= flowunits::kHectaresPerAcre;
    return rate;
}

std::string FlowPageUnits::QuantityName()
{
    std::string name;
    // Called only for the name it writes; the converted zero is thrown away.
    g_FlowControl.ToDisplayQuantity(0.0, &name);
    return name;
}

std::string FlowPageUnits::AreaName()
{
    return UnitName(UQ_AREA, g_Units.Area.load());
}

std::string FlowPageUnits::RateLabel()
{
    // substr keeps names shorter than the cut whole, so "Kg" stays "Kg".
    return plat::Format("%s/%s", QuantityName().substr(0, 3).c_str(), AreaName().substr(0, 4).c_str());
}

std::string FlowPageUnits::PadUnits()
{
    const bool metric = MetricVolume();
    return g_MsgTable.Get(MSG_MAIN, Dry() ? (metric ? 1333 : 1313) : (metric ? 1331 : 1311));
}

double FlowPageUnits::PadValue(double litres)
{
    if (MetricVolume())
        return litres;
    return litres * (Dry() ? flowunits::kPoundsPerKilogram : flowunits::kGallonsPerLitre);
}

void FlowPageUnits::Fill(std::atomic<double>& contents, std::atomic<double>& lastFilled, double entered)
{
    contents = g_FlowControl.FromDisplayQuantity(entered);
    // lastFilled reads back the stored contents, so both hold the same converted amount.
    lastFilled = contents.load();
    if (CVelmoraDoc* doc = g_pDoc)
        doc->m_previousSprayUnit = g_Units.Volume.load();
}
