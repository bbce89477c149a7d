/*
 * Holds the flow-controller driver's single global instance, its link primitives and its
 * shared-state accessors. Every port operation takes the port lock through PortHold, so reads,
 * writes, line changes and opens from the UI thread and the flow timer's thread never overlap.
 * Sentences get their checksum and form by controller kind here, and are then written within a
 * time-out that also covers the wait for the lock. Optional traffic logging appends UTF-16LE
 * entries to a file beside the flight log. IsSprayActive decides by control type and kind whether
 * product is expected to flow.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "flow/CFlowControl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/SEncrypt.h"
#include "foundation/PathHelpers.h"
#include "logging/SLogging.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/serial/SerialPort.h"

CFlowControl g_FlowControl;

namespace {

constexpr const char* kDefaultJobsFolder = "C:\\Corvane\\Data\\";

// Indexed by FlowCtrlKind, and sized by kKindCount, so the list must keep the enum's order.
constexpr const char* kKindNames[CFlowControl::kKindCount] = {
    "???", "NODATA", "CORVANE", "SKIMWELL", "PELLAM", "RIVULON", "DUAL RIVULON", "SLUICOR", "SPRAY OFF",
    "PWX2", "TRANSLAND", "RV2",
};

// One hold of the port lock, taken within a time-out (INFINITE waits for it).
class PortHold {
public:
    // m_held records whether Lock succeeded within the time-out; the destructor unlocks only then,
    // so a timed-out hold releases nothing.
    explicit PortHold(CMutex& lock, uint32_t timeoutMs = INFINITE) : m_lock(lock), m_held(lock.Lock(timeoutMs)) {}
    ~PortHold()
    {
        if (m_held)
            m_lock.Unlock();
    }
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;
    bool Held() const { return m_held; }

private:
    CMutex& m_lock;
    const bool m_held;
};

// A failed log start leaves a status text ("<No GPS Time>", a folder and "<Low Disk Space>")
// where the log's name would be; no file can carry that name.
bool IsPlainFileName(const std::string& name)
{
    // Rejects empty names and any name with a character Windows forbids in file names; for example
    // "<No GPS Time>" fails on '<'.
    return !name.empty() && name.find_first_of("<>:\"/\\|?*") == std::string::npos;
}

}  // namespace

const char* CFlowControl::KindName(int kind)
{
    return kind >= 0 && kind < kKindCount ? kKindNames[kind] : kKindNames[FCK_UNKNOWN];
}

CFlowControl::CFlowControl()
{
    // One record per message definition, in the set's order, which is the order FindRv2Record
    // searches.
    for (const RV2MessageDef& def : RV2Message::MessageSet())
        m_rv2Records.emplace_back(def);
    // The histories write into this object's own fixed arrays of kHistoryLength values.
    m_rateHistory.Attach(m_rateValues, kHistoryLength);
    m_flowHistory.Attach(m_flowValues, kHistoryLength);
    ArmTimer(FT_NO_DATA, kNoDataOpenMs);
    // Before main this meets the closed port: only the level is remembered.
    SetSprayOffSignal(false);
}

CFlowControl::~CFlowControl()
{
    // The spray-off line and the secondary output are dropped before ClosePort, because both go
    // out through the port.
    CloseCommandLog();
    SetSprayOffSignal(false);
    SetSecondarySprayOff(0);
    {
        std::lock_guard<std::mutex> lock(m_curveLock);
        m_curve.clear();
    }
    m_automaticMode = false;
    ClosePort();
}

GateStatus CFlowControl::GetGateStatus() const
{
    std::lock_guard<std::mutex> lock(m_gateStatusLock);
    return m_gateStatus;
}

void CFlowControl::SetGateStatus(const GateStatus& status)
{
    std::lock_guard<std::mutex> lock(m_gateStatusLock);
    m_gateStatus = status;
}

std::string CFlowControl::GetControllerText() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_controllerText;
}

void CFlowControl::SetControllerText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_controllerText = text;
}

std::string CFlowControl::GetFirmwareText() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_firmwareText;
}

void CFlowControl::SetFirmwareText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_firmwareText = text;
}

void CFlowControl::ArmTimer(FlowTimer timer, int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_timerLock);
    m_timers[timer].Set(milliseconds);
}

bool CFlowControl::IsTimerExpired(FlowTimer timer)
{
    std::lock_guard<std::mutex> lock(m_timerLock);
    return m_timers[timer].IsExpired();
}

// ---- The link ----

int CFlowControl::OpenPort(int baud)
{
    PortHold hold(m_portLock);
    const int result = m_comm.Open(kControllerPort, baud, u'N', 8, 2, false);
    if (result == SCOMM_OK) {
        m_currentBaud = baud;
        // A successful open ends the lost-port state, so ReopenLostPort stops trying.
        m_portLost = false;
    }
    return result;
}

int CFlowControl::ClosePort()
{
    PortHold hold(m_portLock);
    // An owner's explicit close also clears the lost flag: reopening by name stops until someone
    // opens the port again.
    m_portLost = false;
    return m_comm.Close();
}

void CFlowControl::LosePort()
{
    {
        PortHold hold(m_portLock);
        // A dead device stays dead however long it is held: it is let go, and its name opened
        // again later (a USB adapter plugged back in comes back under it).
        m_comm.Close();
        m_portLost = true;
    }
    // Drops any half-cut unit, so bytes read after a reopen are not joined to bytes from the dead
    // device.
    m_rx = ReceiveUnit{};
    std::lock_guard<std::mutex> lock(m_linkLock);
    // The next reopen try is due reopenMs after this tick.
    m_lastReopenTick = GetTickCount();
}

bool CFlowControl::IsPortOpen() const
{
    PortHold hold(m_portLock);
    return m_comm.IsOpen() != 0;
}

int CFlowControl::ReadPort(uint8_t* buffer, uint32_t size, uint32_t& got)
{
    PortHold hold(m_portLock);
    return m_comm.Read(buffer, size, got, nullptr, 0.0);
}

uint32_t CFlowControl::WaitPortFrameError(uint32_t waitMs)
{
    PortHold hold(m_portLock);
    return m_comm.WaitFrameError(waitMs);
}

std::string CFlowControl::GetPortError(int& code) const
{
    PortHold hold(m_portLock);
    code = m_comm.GetLastErrorCode();
    return m_comm.GetErrorText();
}

int CFlowControl::WaitForByte(uint8_t byte, uint32_t milliseconds)
{
    // An overall deadline: each read waits at most kUploadReadSeconds, so the deadline is checked
    // about every 10 ms, and bytes other than the awaited one are thrown away.
    STimer timer(static_cast<int>(milliseconds));
    for (;;) {
        uint8_t got = 0;
        uint32_t count = 0;
        int result;
        {
            PortHold hold(m_portLock);
            result = m_comm.Read(&got, 1, count, nullptr, kUploadReadSeconds);
        }
        // A read that merely timed out keeps the wait going; any other port error ends it at once.
        if (result != SCOMM_OK && result != SCOMM_TIMEOUT)
            return -1;
        if (count == 1 && got == byte)
            return 0;
        if (timer.IsExpired())
            return -1;
    }
}

void CFlowControl::PurgePortInput()
{
    PortHold hold(m_portLock);
    m_comm.PurgeRx();
}

bool CFlowControl::WriteBlock(const uint8_t* block, size_t size)
{
    PortHold hold(m_portLock);
    plat::SerialPort* port = m_comm.GetHandle();
    if (!port)
        return false;
    uint32_t written = 0;
    // A short write counts as failure, as does a write call that fails.
    return port->WriteFile(block, static_cast<uint32_t>(size), written) && written == size;
}

int CFlowControl::WritePort(const std::string& bytes, double timeoutSeconds)
{
    bool switched = false;
    return WritePortAtRate(bytes, 0, timeoutSeconds, switched);
}

int CFlowControl::WritePortAtRate(const std::string& bytes, int baud, double timeoutSeconds, bool& switched)
{
    using Clock = std::chrono::steady_clock;
    switched = false;
    // The time-out in whole milliseconds, rounded up and held to 0..INT32_MAX; for example 1.0 s
    // gives 1000 ms and 0.0004 s gives 1 ms.
    const double ms = std::clamp(std::ceil(timeoutSeconds * 1000.0), 0.0, static_cast<double>(INT32_MAX));
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(ms));
    // The deadline is taken before the lock is waited for, so time spent waiting for the lock
    // comes out of the same budget.
    PortHold hold(m_portLock, static_cast<uint32_t>(ms));
    if (!hold.Held())
        return SCOMM_TIMEOUT;
    if (!m_comm.IsOpen())
        return FCR_NO_DATA;
    // A baud of 0, as WritePort passes, never switches the line.
    if (baud != 0 && m_comm.GetBaud() != baud)
        switched = m_comm.SetState(baud, u'N', 8, 2, false) == SCOMM_OK;
    // What the wait for the lock left; a write always gets a moment to go out.
    const double left = std::max(std::chrono::duration<double>(deadline - Clock::now()).count(), 0.001);
    return m_comm.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, left);
}

int CFlowControl::SetSprayOffSignal(bool on)
{
    // The level is `on` XOR RevPri: spray-off on with RevPri set puts the line low.
    const bool level = on != RevPri.load();
    // Stored before the port is touched, so the level is kept even when the port is closed and
    // SetRts fails.
    m_sprayOffLine = level ? 1 : 0;
    PortHold hold(m_portLock);
    return m_comm.SetRts(level);
}

uint8_t CFlowControl::Checksum(const std::string& text)
{
    // For example, "$CT,0" XORs 'C' 'T' ',' '0': 0x43^0x54=0x17, ^0x2C=0x3B, ^0x30=0x0B, giving
    // 0B.
    const size_t dollar = text.find('$');
    uint8_t sum = 0;
    for (size_t i = dollar == std::string::npos ? 0 : dollar + 1; i < text.size() && text[i] != '*'; ++i)
        sum ^= static_cast<uint8_t>(text[i]);
    return sum;
}

int CFlowControl::SendSentence(const char* text, int mode)
{
    if (!text)
        return 1;
    std::string sentence;
    const int kind = GetControllerKind();
    // Until detection names a kind, probes go out in CORVANE's checksummed form.
    if (kind == FCK_UNKNOWN || kind == FCK_NODATA || kind == FCK_CORVANE) {
        // The form has a leading space, so "$CT,0" becomes " $CT,0*0B\r\n", 11 characters.
        sentence = plat::Format(" %s*%02X\r\n", text, Checksum(text));
        // A cut sentence would reach the controller without its checksum or line end.
        if (sentence.size() > kMaxSentence)
            return FCR_REFUSED;
        if (theApp.m_cmdACC)
            LogCommand(plat::Format(">>CORVANE %s", sentence));
        if (mode == kSentenceScrambled)
            SEncrypt::Scramble(sentence);
    } else {
        // No checksum here; the text is cut to 77 characters so that, with CR LF, it stays at
        // kMaxSentence (79).
        sentence = std::string(text).substr(0, kMaxSentence - 2) + "\r\n";
        if (theApp.m_cmdACC)
            LogCommand(plat::Format(">>SKW %s", sentence));
    }
    // The length is the one built above: a scrambled start index of 0 is a character too.
    return WritePort(sentence, kSendTimeoutSeconds);
}

int CFlowControl::SendText(const char* text, bool checksum, double timeoutSeconds)
{
    if (!text)
        return 1;
    std::string sentence = text;
    if (checksum) {
        // Unlike SendSentence there is no leading space.
        sentence = plat::Format("%s*%02X\r\n", text, Checksum(text));
        if (sentence.size() > kMaxSentence)
            return FCR_REFUSED;
    }
    if (theApp.m_cmdFLCM)
        LogCommand(plat::Format(">>%s", sentence));
    return WritePort(sentence, timeoutSeconds > 0.0 ? timeoutSeconds : kSendTimeoutSeconds);
}

std::string CFlowControl::GetCommandLogPath() const
{
    const SLogOut& writer = g_Logging.m_LogOut;
    // While the flight log is off the name is empty and falls back to kCommandLogDefaultName.
    std::string name = writer.IsLoggingOn() ? writer.GetLogName() : std::string();
    if (!IsPlainFileName(name))
        name = kCommandLogDefaultName;
    ChangeExtension(name, "LST");
    // Without a document, the fixed default jobs folder is used.
    return JoinPath(g_pDoc ? g_pDoc->GetDataFolder() : std::string(kDefaultJobsFolder), name);
}

bool CFlowControl::IsCommandLogDisabled() const
{
    std::lock_guard<std::mutex> lock(m_commandLogLock);
    return m_commandLogDisabled;
}

void CFlowControl::LogCommand(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_commandLogLock);
    if (m_commandLogDisabled)
        return;
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    // For example, 13:05:07.250 UTC gives 46800 + 300 + 7 + 0.25 = 47107.25, printed by %09.2lf as
    // "047107.25".
    const double secondsOfDay = utc.wHour * 3600.0 + utc.wMinute * 60.0 + utc.wSecond + utc.wMilliseconds / 1000.0;
    const std::string entry = plat::Utf8ToUtf16LeBytes(plat::Format("Now: %09.2lf %s", secondsOfDay, text));
    try {
        if (!m_commandLog.IsOpen()) {
            // Create without truncate, followed by SeekToEnd, appends to an existing file; a
            // failed open turns the log off for the rest of the run.
            if (!m_commandLog.Open(GetCommandLogPath(), CFile::modeWrite | CFile::modeCreate |
                                                            CFile::modeNoTruncate | CFile::typeBinary)) {
                m_commandLogDisabled = true;
                return;
            }
            m_commandLog.SeekToEnd();
            m_commandLogCount = 0;
        }
        m_commandLog.Write(entry.data(), static_cast<uint32_t>(entry.size()));
        // The pre-increment against 100 flushes on the 101st entry after each open or flush, then
        // counts again from 0.
        if (++m_commandLogCount > kCommandLogFlushEntries) {
            m_commandLog.Flush();
            m_commandLogCount = 0;
        }
    } catch (const CFileException&) {
        m_commandLogDisabled = true;
        // Abort drops the handle without flushing, so the next LogCommand sees the file closed but
        // also sees the log disabled.
        m_commandLog.Abort();
    }
}

void CFlowControl::CloseCommandLog()
{
    std::lock_guard<std::mutex> lock(m_commandLogLock);
    if (!m_commandLog.IsOpen())
        return;
    try {
        m_commandLog.Close();
    } catch (const CFileException&) {
        // What could not be flushed is lost; the next entry tries the file again.
        m_commandLog.Abort();
    }
}

namespace {

// Below this the controller reports no flow.
constexpr double kNoFlow = 0.000001;

bool SprayButton()
{
    // With no document, the switch reads as off.
    return g_pDoc && g_pDoc->GetSprayOn();
}

}  // namespace

bool CFlowControl::IsSprayActive() const
{
    const int type = CtrlType.load();
    // Off and monitor-only types, and detection in progress, fall back to the pilot's switch.
    if (type == FCT_OFF || type == FCT_MONITOR_ONLY || m_detecting.load())
        return SprayButton();
    // Any reported flow of at least 0.000001 counts as flowing.
    const bool flowing = m_actualFlow.load() >= kNoFlow;
    switch (m_ctrlKind.load()) {
    case FCK_CORVANE:
    case FCK_PELLAM:
    case FCK_RIVULON:
    case FCK_DUAL_RIVULON:
        return flowing && SprayButton();
    case FCK_SKIMWELL:
        // With AutoBoom, the boom byte the controller set replaces the pilot's switch.
        return flowing && (AutoBoom.load() ? m_boomOn.load() != 0 : SprayButton());
    case FCK_RV2:
        // Second-generation controllers by family: family 1 uses the switch alone, 0 and 3 follow
        // the SKIMWELL rule, and any other family reports no spray.
        switch (theApp.m_flowCtrlFamily.load()) {
        case 1:
            return SprayButton();
        case 0:
        case 3:
            return flowing && (AutoBoom.load() ? m_boomOn.load() != 0 : SprayButton());
        default:
            return false;
        }
    default:
        return SprayButton();
    }
}

SSprayBoom CFlowControl::GetBoomSnapshot() const
{
    std::lock_guard<std::mutex> lock(m_boomLock);
    return m_boom;
}

void CFlowControl::SetBoomSnapshot(const SSprayBoom& boom)
{
    std::lock_guard<std::mutex> lock(m_boomLock);
    m_boom = boom;
}
