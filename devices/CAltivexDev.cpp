/*
 * Drives the laser altimeter through one process-wide instance kept in a slot. Open and close run
 * through the base class, which calls DoOpen and DoClose. Poll reads the port and feeds each byte
 * to the record. Each complete record's number goes to AddSample, which fills slots and, on the
 * record after a full group, publishes the mean less the offset. The averaging and published
 * values sit under m_lock. The record and port are touched only by Poll, which holds the
 * open/close lock by try-lock, and by DoOpen and DoClose.
 */
#include "devices/CAltivexDev.h"

#include <mutex>

#include "app/CVelmoraDoc.h"
#include "app/MasterConfig.h"
#include "devices/CDeviceRegistry.h"
#include "devices/SingletonSlot.h"
#include "platform/kernel/SysTime.h"
#include "view/CVelmoraView.h"

namespace {

SingletonSlot<CAltivexDev> g_slot;

}  // namespace

CAltivexDev* CAltivexDev::Instance()
{
    return g_slot.Get([] { return new CAltivexDev(); });
}

void CAltivexDev::RearmInstanceForTest()
{
    // The old laser is released and forgotten before the slot is rearmed, so the next Instance
    // makes a new one.
    ReleaseLaserDevice();
    g_slot.RearmForTest();
}

void ReleaseLaserDevice()
{
    // Peek is given no factory, so exit does not make a laser just to delete it.
    if (CAltivexDev* laser = g_slot.Peek())
        laser->ReleaseInstance();
}

CAltivexDev::CAltivexDev() : CMasterDevice("ALTIVEX")
{
    m_settings = g_MasterConfig.m_laser;
    ApplySettings();
    {
        std::lock_guard lock(m_lock);
        m_altitude = 0.0;
        m_readingFresh = false;
        m_count = 0;
        m_mode = 0;
        m_slots.fill(0.0);
    }
    // The record ignores bytes until DoOpen clears it.
    m_record.SetIdle();
    SetWatched(1);
}

CAltivexDev::~CAltivexDev() = default;

bool CAltivexDev::UsesMasterConfig() const
{
    return true;
}

int CAltivexDev::ApplySettings()
{
    ApplyConfig();
    std::lock_guard lock(m_lock);
    // The master configuration's three laser values are, in order, the offset and the two
    // auxiliary values.
    m_offset = g_MasterConfig.m_laserValues[0];
    m_auxValue1 = g_MasterConfig.m_laserValues[1];
    m_auxValue2 = g_MasterConfig.m_laserValues[2];
    return 1;
}

void CAltivexDev::ReleaseInstance()
{
    // The slot forgets the laser before the delete, so it never holds a deleted object; nothing
    // touches members after the delete.
    g_slot.Forget(this);
    CDeviceRegistry::UnregisterFromRegistry(this);
    delete this;
}

double CAltivexDev::GetAltitude() const
{
    std::lock_guard lock(m_lock);
    return m_altitude;
}

void CAltivexDev::SetOffset(double offset)
{
    std::lock_guard lock(m_lock);
    m_offset = offset;
}

double CAltivexDev::GetOffset() const
{
    std::lock_guard lock(m_lock);
    return m_offset;
}

void CAltivexDev::SetAuxValue1(double value)
{
    std::lock_guard lock(m_lock);
    m_auxValue1 = value;
}

double CAltivexDev::GetAuxValue1() const
{
    std::lock_guard lock(m_lock);
    return m_auxValue1;
}

void CAltivexDev::SetAuxValue2(double value)
{
    std::lock_guard lock(m_lock);
    m_auxValue2 = value;
}

double CAltivexDev::GetAuxValue2() const
{
    std::lock_guard lock(m_lock);
    return m_auxValue2;
}

void CAltivexDev::SetReadingFresh(bool fresh)
{
    std::lock_guard lock(m_lock);
    m_readingFresh = fresh;
}

bool CAltivexDev::IsReadingFresh() const
{
    std::lock_guard lock(m_lock);
    return m_readingFresh;
}

int CAltivexDev::GetReadingCount() const
{
    std::lock_guard lock(m_lock);
    return m_count;
}

int CAltivexDev::OpenPort(int port)
{
    if (m_port.IsOpen())
        m_port.Close();
    // An open port is closed even when the new number is invalid.
    if (port < 1)
        return -1;
    return m_openRetry.Open(m_port, port, kBaud, u'N', 8, 1);
}

int CAltivexDev::DoOpen()
{
    if (IsOpen())
        return 1;
    if (OpenPort(PortNumberOf(GetPort())) != SCOMM_OK)
        return 0;
    SetOpenFlag(1);
    // Collecting starts from an empty record, with nothing left from before the close.
    m_record.Clear();
    return 1;
}

int CAltivexDev::DoClose()
{
    if (m_port.IsOpen())
        m_port.Close();
    m_record.SetIdle();
    SetAlive(0);
    SetOpenFlag(0);
    // The view may not exist; clearing its flag lets the attach thread attach the laser again.
    if (CVelmoraView* view = g_pView)
        view->m_laserAttached = false;
    return 1;
}

void CAltivexDev::Poll()
{
    // While another thread opens or closes the port, the poll is skipped rather than waiting.
    std::unique_lock lock(OpenCloseLock(), std::try_to_lock);
    if (!lock.owns_lock() || !m_port.IsOpen())
        return;
    uint8_t buffer[kReadSize];
    uint32_t got = 0;
    // A read error is no data: the time-out below ends the laser's data.
    m_port.Read(buffer, kReadSize, got, nullptr, 0);
    m_bytesRead += got;
    bool came = false;
    for (uint32_t i = 0; i < got; ++i) {
        if (PushByte(buffer[i]) == ALTIVEX_RECORD_COMPLETE) {
            TakeRecord();
            came = true;
            // The record is cleared after each take, so the next bytes in the same read start a
            // new record.
            m_record.Clear();
        }
    }
    const uint32_t now = GetTickCount();
    if (came) {
        SetLastSeen(now);
    } else if (now - GetLastSeen() > GetTimeout()) {
        SetReadingFresh(false);
        SetAlive(0);
    }
}

AltivexParserState CAltivexDev::PushByte(uint8_t byte)
{
    return m_record.PushByte(byte);
}

void CAltivexDev::TakeRecord()
{
    AddSample(m_record.Reading());
    SetReadingFresh(true);
}

void CAltivexDev::AddSample(double reading)
{
    // Written as the range that counts, so that a record reading "nan" counts as nothing.
    if (!(reading >= 0.0 && reading < kMaxReading))
        return;
    std::lock_guard lock(m_lock);
    const int mode = g_pDoc && g_pDoc->GetSprayOn() ? 1 : 0;
    // A change between spraying and not spraying discards the partial group.
    if (mode != m_mode) {
        m_slots.fill(0.0);
        m_count = 0;
    }
    m_mode = mode;
    const int n = mode ? kSpraySamples : kIdleSamples;
    // Idle, with n = 5: readings 1 to 5 fill the slots. The sixth publishes 3 less the offset and
    // is itself not counted. The slots hold five, enough for either mode.
    if (m_count < n) {
        m_slots[static_cast<size_t>(m_count++)] += reading;
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += m_slots[static_cast<size_t>(i)];
    // Spraying, readings 10 and 12 with offset 1 publish 10.
    m_altitude = sum / n - m_offset;
    m_slots.fill(0.0);
    m_count = 0;
}
