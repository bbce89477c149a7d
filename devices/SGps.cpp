/*
 * Base GPS device: it keeps a current fix behind its own lock, a separately locked published fix,
 * atomic quality flags, a ring of recent fixes and a manual-reset fix event. ReadFix drives each
 * request: the subclass's HasFreshData and TakeLatestPosition pull in a position,
 * ComputeFixQuality sets the quality, and UpdateFixFlags derives the valid and differential flags
 * from it. GetProjectedFix brings the published fix forward to now, while GetFixAtTime waits for
 * the event OnNewFix sets and interpolates from a copy of the ring. The base's receiver hooks
 * report no data and no link.
 */
#include "devices/SGps.h"

#include <cmath>
#include <mutex>

#include "foundation/STimer.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinDef.h"

SGps::SGps(std::string name) : CDevice(std::move(name))
{
    // Cleared and published at once, so any reader before the first fix gets a cleared fix, and
    // quality 0 leaves the fix flagged invalid.
    m_currentFix.Clear();
    m_published.Set(m_currentFix, INFINITE);
    UpdateFixFlags();
}

SGps::~SGps() = default;

bool SGps::UsesMasterConfig() const
{
    return false;
}

int SGps::CheckStartup()
{
    return 0;
}

int SGps::SendText(const std::string&, int)
{
    return -1;
}

int SGps::ReadLine(std::string& line, int)
{
    line.clear();
    return -1;
}

bool SGps::QueueCommand(std::unique_ptr<CGPSCommand>, bool, bool)
{
    return false;
}

bool SGps::SendCommand(const std::string&, int, bool, bool)
{
    return false;
}

bool SGps::GetReplyText(std::string& text)
{
    text.clear();
    return false;
}

void SGps::ClearReply() {}

void SGps::ComputeFixQuality() {}

bool SGps::HasFreshData(int)
{
    return false;
}

bool SGps::TakeLatestPosition()
{
    return false;
}

double SGps::GetTickSeconds()
{
    return GetTickCount() / 1000.0;
}

int SGps::ReadFix(int timeoutMs)
{
    STimer timer(timeoutMs);
    // The && short-circuits: TakeLatestPosition runs only when fresh data is reported, but
    // ComputeFixQuality runs either way.
    const bool taken = HasFreshData(timeoutMs) && TakeLatestPosition();
    ComputeFixQuality();
    int result = GPSFIX_OK;
    if (!taken) {
        result = timer.IsExpired() ? GPSFIX_TIMED_OUT : GPSFIX_NO_DATA;
        // Example: last receipt at 100.0 s and now 105.5 s gives 5.5 > 5, so quality and
        // differential type drop to 0 and the UpdateFixFlags call below marks the fix invalid.
        if (GetTickSeconds() - m_lastFixReceiptTime > kFixLostAfter) {
            m_fixQuality = 0;
            m_differentialType = 0;
        }
    }
    UpdateFixFlags();
    return result;
}

void SGps::UpdateFixFlags()
{
    const int quality = m_fixQuality;
    // Only qualities 2 and 3 count as valid; 0, 1 and any other value do not.
    m_fixValid = quality == 2 || quality == 3;
    m_differential = m_differentialType == 2;
}

bool SGps::GetProjectedFix(SPosGps& out)
{
    m_published.Get(out, INFINITE);
    if (!m_fixValid)
        return false;
    // Receipt times are tick counts in seconds: ages compare in whole milliseconds, so a fix
    // exactly 10 s old is still brought forward whatever the rounding of the subtraction.
    const double now = GetTickSeconds();
    // Example: receipt 990.0 s and now 1000.0 s give ageMs 10000, not above 10000, so the fix is
    // projected; 10.0006 s rounds to 10001 and is stale, and a receipt later than now gives a
    // negative age.
    const double ageMs = std::round((now - out.receiptTime) * 1000.0);
    if (ageMs < 0.0 || ageMs > kMaxProjectionAge * 1000.0) {
        m_status = GPSFIX_STALE;
        return false;
    }
    const double age = ageMs / 1000.0;
    // The copy is re-dated to now and its GPS time advanced by the same age, so the extrapolated
    // position and its times agree.
    out.receiptTime = now;
    out.gpsTime += age;
    out.Extrapolate(age);
    return true;
}

int SGps::SendAndWaitPrompt(const std::string& text, std::string& reply, int timeoutMs)
{
    reply.clear();
    int result = SendText(text, timeoutMs);
    if (result < 0)
        return result;
    STimer timer(timeoutMs);
    do {
        std::string line;
        // Each read gets only what is left of the one time-out, not a fresh one.
        result = ReadLine(line, static_cast<int>(timer.Remaining()));
        // rfind at position 0 matches only a line that starts with "$>".
        if (result >= 0 && line.rfind("$>", 0) == 0) {
            reply = line;
            return 0;
        }
    } while (!timer.IsExpired());
    return result;
}

bool SGps::GetFixAtTime(SPosGps& out, double gpsTime, uint32_t waitMs)
{
    // The event is manual-reset and stays signalled from an earlier fix; resetting it first makes
    // the wait end only on a fix that arrives after this call.
    m_fixEvent.ResetEvent();
    if (WaitForSingleObject(m_fixEvent, waitMs) != WAIT_OBJECT_0)
        return false;
    // Adjacent pairs are scanned in ring order and the first pair that brackets the time wins;
    // fewer than two entries gives false.
    const std::vector<SPosGps> fixes = m_ring.Snapshot();
    for (size_t i = 1; i < fixes.size(); ++i) {
        if (fixes[i - 1].gpsTime <= gpsTime && gpsTime <= fixes[i].gpsTime) {
            out = InterpolateFix(fixes[i - 1], fixes[i], gpsTime);
            return true;
        }
    }
    return false;
}

SPosGps SGps::InterpolateFix(const SPosGps& first, const SPosGps& second, double gpsTime)
{
    // GPS time both finds the pair and weighs it: time of week would not bracket across the
    // week's end.
    const double span = second.gpsTime - first.gpsTime;
    // Example: fixes at 100 s and 101 s with a request for 100.25 s give f = 0.25; two fixes with
    // the same time give f = 0, which is the first fix.
    const double f = span > 0.0 ? (gpsTime - first.gpsTime) / span : 0.0;
    auto lerp = [f](double a, double b) { return a + (b - a) * f; };

    SPosGps fix = first;
    fix.latitude = lerp(first.latitude, second.latitude);
    fix.longitude = lerp(first.longitude, second.longitude);
    fix.altitude = static_cast<float>(lerp(first.altitude, second.altitude));
    fix.speed = static_cast<float>(lerp(first.speed, second.speed));
    // Along the shorter arc: between 350 and 10 degrees lies 0, not 180.
    double turn = std::fmod(static_cast<double>(second.heading) - first.heading, 360.0);
    if (turn > 180.0)
        turn -= 360.0;
    else if (turn < -180.0)
        turn += 360.0;
    // Example: 5 to 350 degrees gives a turn of 345, which becomes -15; at f = 0.5 that is -2.5,
    // brought back into range as 357.5.
    double heading = std::fmod(first.heading + turn * f, 360.0);
    if (heading < 0.0)
        heading += 360.0;
    fix.heading = static_cast<float>(heading);
    // The time of week is offset by the elapsed GPS time rather than interpolated, so it stays
    // consistent with gpsTime.
    fix.timeOfWeek = first.timeOfWeek + (gpsTime - first.gpsTime);
    fix.gpsTime = gpsTime;
    // The interpolated fix is dated with this call's own tick time.
    fix.receiptTime = GetTickSeconds();
    return fix;
}

double SGps::GetFixGpsTime() const
{
    // Locked because SetCurrentFix is called from TakeLatestPosition while other threads read the
    // fix.
    std::lock_guard lock(m_currentFixLock);
    return m_currentFix.gpsTime;
}

SPosGps SGps::GetCurrentFix() const
{
    std::lock_guard lock(m_currentFixLock);
    return m_currentFix;
}

void SGps::SetCurrentFix(const SPosGps& fix)
{
    std::lock_guard lock(m_currentFixLock);
    m_currentFix = fix;
}

void SGps::Publish(const SPosGps& fix)
{
    m_published.Set(fix, INFINITE);
}

double SGps::GetLocalFixTime()
{
    double gpsTime = 0.0;
    m_published.GetGpsTime(gpsTime, INFINITE);
    return gpsTime + m_localOffset;
}

void SGps::OnNewFix(const SPosGps& fix)
{
    // Pushed before the event is set, so a waiter in GetFixAtTime that wakes on the event finds
    // this fix in its ring copy.
    m_ring.Push(fix);
    m_fixEvent.SetEvent();
}
