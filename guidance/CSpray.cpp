/*
 * Tracks each pass while the spray is on. StartTracking arms the tracker. The first Update sample
 * counts the pass and opens a heading interval, and later samples widen that interval.
 * SetOverlapWarning shows or clears the warning on the map and the lightbar according to
 * m_warningMode.
 */
#include "guidance/CSpray.h"

#include <cmath>

#include "app/CVelmoraDoc.h"
#include "guidance/CSwathing.h"
#include "view/CInfoView.h"
#include "view/CLightbar.h"
#include "view/CVelmoraView.h"

void CSpray::StartTracking()
{
    m_firstSample = 1;
    SetOverlapWarning(false);
    m_armed = 1;
}

void CSpray::StopTracking()
{
    SetOverlapWarning(false);
    m_armed = 0;
}

void CSpray::Update()
{
    const int direction = g_Swathing.GetDirection();
    const int pass = g_Swathing.GetPatternSwathNumber();
    if (!m_armed) {
        // Spraying without guidance marks the pass sprayed, once, and never warns.
        if (g_Swathing.GetPassCount(direction, pass) == 0)
            g_Swathing.IncrementPassCount(direction, pass);
        m_counted = 1;
        return;
    }
    const double heading = g_pDoc ? g_pDoc->m_heading.load() : 0.0;
    if (m_firstSample) {
        // A pass the controller has already marked as counted is not counted twice; the flag is
        // used up here. A count above 1 after the increment means the pass was sprayed before.
        if (m_counted) {
            m_counted = 0;
        } else if (g_Swathing.IncrementPassCount(direction, pass) > 1) {
            SetOverlapWarning(true);
        }
        m_headingMax = heading;
        m_headingMin = heading;
        m_firstSample = 0;
        return;
    }
    // Headings wrap at north: a jump of more than half a turn is the interval growing on its
    // other side.
    if (heading > m_headingMax) {
        // Example: headings 10 then 350. The jump of 340 makes 350 the new minimum, so the spread
        // is 340, outside 90..270: a 20-degree wobble across north, not a turn.
        if (std::fabs(heading - m_headingMax) > 180.0)
            m_headingMin = heading;
        else
            m_headingMax = heading;
    }
    if (heading < m_headingMin) {
        if (std::fabs(heading - m_headingMin) > 180.0)
            m_headingMax = heading;
        else
            m_headingMin = heading;
    }
    const double spread = std::fabs(m_headingMax - m_headingMin);
    if (spread > 90.0 && spread < 270.0)
        SetOverlapWarning(true);
}

void CSpray::SetOverlapWarning(bool on)
{
    // With no view or panel, nothing can show the warning, so only the lightbar flag is dropped.
    if (!g_pView || !g_pInfoView) {
        m_lightbarWarningOn = 0;
        return;
    }
    if (on) {
        if (m_warningMode == DSW_BOTH || m_warningMode == DSW_SCREEN)
            g_pView->m_sprayWarning = true;
        if (m_warningMode == DSW_BOTH || m_warningMode == DSW_LIGHTBAR) {
            g_Lightbar.SetIndicatorOn(kWarningIndicator, false);
            m_lightbarWarningOn = 1;
        }
        return;
    }
    // The map flag is always cleared. The lightbar indicators are cleared only when this object
    // set the warning there.
    g_pView->m_sprayWarning = false;
    if (m_lightbarWarningOn) {
        g_Lightbar.ClearIndicators();
        m_lightbarWarningOn = 0;
    }
}
