#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "logging/SLogging.h"

#include "logging/SCorvaneLogFile.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/WinUser.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "view/CVelmoraView.h"

#include <cmath>

SLogging g_Logging;

void SLogging::SetInterval(double seconds)
{
    if (seconds >= kMinInterval && seconds <= kMaxInterval)
        m_interval = seconds;
}

int SLogging::CloseLog()
{
    const bool wasOpen = m_LogOut.IsOpen();
    m_LogOut.CloseFile();
    // Posted: the log is closed from the timer and attach threads too.
    if (const HWND main = plat::MainWindowHandle())
        ::PostMessage(main, ID_LOG, 2, 0);
    return wasOpen ? 0 : LFR_NOT_OPEN;
}

namespace {

// How early a due position may come, seconds.
constexpr double kDueSlack = 0.08;

}  // namespace

bool SLogging::ShouldLog() const
{
    if (!m_LogOut.IsLoggingOn() || m_LogOut.GetStatus() != 0 || !g_pDoc)
        return false;
    const double speed = g_pView ? g_pView->GetCurrentFix().speed : 0.0;
    return speed >= g_pDoc->m_loggingSpeed.load();
}

int SLogging::OnFix(const SPosGps& fix, bool force)
{
    if (!m_LogOut.IsLoggingOn() || m_LogOut.GetStatus() != 0 || !g_pDoc || !g_pView)
        return FLR_LOGGING_OFF;
    double dt = fix.gpsTime - m_lastFixTime.load();
    double interval = m_interval.load();
    // Sub-second intervals apply only while spraying.
    if (interval < 1.0 && !g_pDoc->GetSprayOn())
        interval = 1.0;
    if (dt < 0.0) {
        m_lastFixTime = fix.gpsTime;
        dt = 0.0;
    }
    if (!force && interval - kDueSlack > dt)
        return 0;
    if (!ShouldLog())
        return 0;
    g_pDoc->LogFlowChanges();
    const int r = LogCurrentPosition();
    return r == 0 ? FLR_POSITION_STEP : r;
}

int SLogging::LogCurrentPosition()
{
    if (!m_LogOut.IsLoggingOn() || m_LogOut.GetStatus() == FLR_BLOCKED)
        return FLR_LOGGING_OFF;
    SPosGps fix;
    if (!theApp.GetCurrentFix(fix))
        return theApp.GetGpsStatus();
    const SPosGps last = m_LogOut.GetLastLoggedFix();
    const bool moved = std::abs(fix.latitude - last.latitude) > 1e-7 || std::abs(fix.longitude - last.longitude) > 1e-7;
    if (!moved && fix.gpsTime == last.gpsTime)
        return 0;
    STime local;
    local.SetGpsSeconds(fix.gpsTime + (g_pDoc ? g_pDoc->m_gmtOffsetMinutes.load() * 60.0 : 0.0));
    const int r = m_LogOut.WritePosition(local, fix, 0.0, 0.0, g_pDoc && g_pDoc->IsSprayOn());
    m_lastFixTime = fix.gpsTime;
    return r;
}

void SLogging::Flush(int /*flag*/)
{
    if (SLogOut::s_opening.load())
        return;
    SLogOut::s_flushing = true;
    m_LogOut.FlushFile();
    SLogOut::s_flushing = false;
}

int SLogging::LogTargetRate(double rate, bool spraying)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    m_lastTargetRate1 = rate;
    return m_LogOut.WriteTargetRate(rate, spraying);
}

int SLogging::LogActualFlow(double flow)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    return m_LogOut.WriteActualFlow(flow);
}

int SLogging::LogDualTargetRates(double rate1, double rate2, bool on1, bool on2)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    m_lastTargetRate1 = rate1;
    m_lastTargetRate2 = rate2;
    return m_LogOut.WriteDualTargetRates(rate1, rate2, on1, on2);
}

int SLogging::LogDualActualFlows(double flow1, double flow2)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    return m_LogOut.WriteDualActualFlows(flow1, flow2);
}

int SLogging::LogBoomExtent(const SSprayBoom& boom)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    {
        std::lock_guard<std::mutex> lock(m_boomLock);
        m_lastBoom = boom;
    }
    return m_LogOut.WriteBoomExtent(boom);
}

int SLogging::LogGateState(int position)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    m_lastGateValue = position;
    return m_LogOut.WriteGateState();
}

int SLogging::LogJob(const CJob& job)
{
    if (!m_LogOut.IsLoggingOn() || m_LogOut.GetStatus() == FLR_BLOCKED)
        return FLR_LOGGING_OFF;
    return m_LogOut.WriteJob(job);
}

int SLogging::LogPrescriptionMap(const SPMap& map)
{
    if (!m_LogOut.IsLoggingOn() || m_LogOut.GetStatus() == FLR_BLOCKED)
        return FLR_LOGGING_OFF;
    return m_LogOut.WritePrescriptionMap(map);
}

SSprayBoom SLogging::GetLastBoom() const
{
    std::lock_guard<std::mutex> lock(m_boomLock);
    return m_lastBoom;
}

