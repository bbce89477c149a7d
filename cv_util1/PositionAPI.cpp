/*
 * Connects a client to the position server in two ways: COM calls on IPositionServer for set-up
 * and commands, and a mapped view of the server's shared memory for positions and receiver status.
 * InitInstance or InitNextInstance opens the mapping, view, mutex and event through
 * OpenSharedObjects and sets m_bConnected. The position reads then wait on the event, take the
 * mutex through LockMemory and copy one ring entry into m_Position. The accessors convert that
 * entry, and AdjustPositionByTime projects it ahead. Lock depth, the last index read and the
 * status-message walk are per-object state that a copy takes over as it stands.
 */
#include "cv_util1/PositionAPI.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "cv_util1/IPositionServer.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/SharedMutex.h"
#include "platform/kernel/SharedSignal.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/_com_error.h"
#include "platform/ui/MessageWait.h"

namespace {

// m_Position keeps latitude and longitude in radians and track in degrees, so these two factors
// convert between the stored and returned units.
constexpr double kDegreesPerRadian = 57.295779513082195;
constexpr double kRadiansPerDegree = 0.017453292519943334;
// Turns metres of travel into degrees of arc in the projection.
constexpr double kDegreesPerMetre = 8.999298684654e-6;
constexpr double kPi = 3.14159265358979323846;

// Until the first read: no fix yet, on the equator at the prime meridian.
constexpr double kDefaultAltitude = 430.0;

// Set-up failures stored in m_uStatus; 4 to 6 come from OpenSharedObjects in the order it opens
// the objects, and 8 from the layout check in InitInstance.
constexpr uint16_t kStatusNoMemory = 4;
constexpr uint16_t kStatusNoMutex = 5;
constexpr uint16_t kStatusNoEvent = 6;
constexpr uint16_t kStatusWrongLayout = 8;
// InitInstance accepts server status 2 only when the receiver type in shared memory is 15; any
// other nonzero status becomes m_uStatus.
constexpr int16_t kServerStatusTolerated = 2;
constexpr int32_t kGpsTypeTolerating = 15;

// Longest semaphore name kept; m_szSemaphoreName has one more byte for the terminator.
constexpr int kMaxSemaphoreName = 11;
// Longest response GetJRadResponse copies; the caller's buffer needs one byte more for the
// terminator.
constexpr size_t kResponseChars = 127;

// The server writes this memory while the client reads it: a value the client checks is read
// once, so the check and the use see the same one.
template <typename T>
T ReadOnce(const T& field)
{
    // The volatile access makes the compiler load the field exactly once here rather than reuse or
    // repeat the load.
    return *static_cast<const volatile T*>(&field);
}

// A field of the shared memory, or the fallback while there is none.
template <typename T>
T FieldOr(const PapiSharedMemory* memory, T PapiSharedMemory::*field, T fallback)
{
    // The pointer to member lets one helper serve every status accessor; a null memory returns the
    // fallback without touching the view.
    return memory ? memory->*field : fallback;
}

bool InRing(int32_t index)
{
    // Checks every index taken from shared memory before it subscripts ring, since latestIndex is
    // written by the other process.
    return index >= 0 && index < kPapiRingSize;
}

void Check(HRESULT hr)
{
    // Turns a failed HRESULT into a thrown _com_error, so callers go on only after success.
    if (FAILED(hr))
        _com_issue_error(hr);
}

std::shared_ptr<plat::KernelObject> Own(HANDLE handle)
{
    // CloseHandle runs when the last shared_ptr owning the handle goes, which is how copies of
    // PositionAPI share handles.
    return std::shared_ptr<plat::KernelObject>(handle, [](HANDLE h) { CloseHandle(h); });
}

// A BSTR freed when it goes out of scope; a method that replaces it frees the old one.
class BstrHolder {
public:
    explicit BstrHolder(BSTR text) : m_text(text) {}
    ~BstrHolder() { SysFreeString(m_text); }
    BstrHolder(const BstrHolder&) = delete;
    BstrHolder& operator=(const BstrHolder&) = delete;
    BSTR* Address() { return &m_text; }
    BSTR Get() const { return m_text; }
    // Uses SysStringLen rather than a terminator, so embedded nulls stay; a null BSTR has length 0
    // and gives an empty string.
    std::string Utf8() const { return plat::Utf16ToUtf8(std::u16string_view(m_text, SysStringLen(m_text))); }

private:
    BSTR m_text;
};

BSTR ToBstr(const std::string& text)
{
    const std::u16string wide = plat::Utf8ToUtf16(text);
    // Allocation is counted by length; a failed allocation gives null, which every caller checks.
    return SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

// A status message's text, never more than its entry holds.
void CopyStatusText(const PapiStatusMessage& entry, char* out)
{
    PapiStatusMessage copy;
    // The whole entry is copied first, so the length and the text come from one snapshot even
    // while the server rewrites it.
    std::memcpy(&copy, &entry, sizeof copy);
    // Clamped to the text area less the terminator: a length of -3 copies nothing, and one of
    // kPapiStatusTextBytes or more copies kPapiStatusTextBytes - 1 bytes.
    const int length = std::clamp<int>(copy.length, 0, kPapiStatusTextBytes - 1);
    std::memcpy(out, copy.text, static_cast<size_t>(length));
    out[length] = '\0';
}

}  // namespace

PositionAPI::PositionAPI()
{
    // Only the altitude differs from zero-initialisation; latitude, longitude, track and speed
    // start at 0.
    m_Position.dAlt = kDefaultAltitude;
}

// The copy shares the kernel handles and the mapped view through the shared_ptrs and points at the
// same shared memory; the raw server pointer gets its own AddRef.
PositionAPI::PositionAPI(const PositionAPI& other)
    : m_bMemoryOpen(other.m_bMemoryOpen),
      m_hNewPosEvent(other.m_hNewPosEvent),
      m_iLockDepth(other.m_iLockDepth),
      m_iLastIndexRead(other.m_iLastIndexRead),
      m_bSemaphoreOpen(other.m_bSemaphoreOpen),
      m_hSemaphore(other.m_hSemaphore),
      m_Position(other.m_Position),
      m_uStatus(other.m_uStatus),
      m_iStatusMsgCode(other.m_iStatusMsgCode),
      m_hMapping(other.m_hMapping),
      m_hMutex(other.m_hMutex),
      m_pServer(other.m_pServer),
      m_pView(other.m_pView),
      m_pSharedMem(other.m_pSharedMem),
      m_bConnected(other.m_bConnected)
{
    // The array is copied whole, terminator included.
    std::memcpy(m_szSemaphoreName, other.m_szSemaphoreName, sizeof m_szSemaphoreName);
    if (m_pServer)
        m_pServer->AddRef();
}

PositionAPI::~PositionAPI()
{
    // The last handle on the mutex lets go of a lock still held, so the server is not locked
    // out for the rest of this thread's life.
    if (m_iLockDepth > 0 && m_hMutex && m_hMutex.use_count() == 1)
        ReleaseMutex(m_hMutex.get());
    // Balances the reference from QueryInterface in InitInstance or the AddRef of a copy.
    if (m_pServer)
        m_pServer->Release();
}

PositionAPI& PositionAPI::operator=(const PositionAPI& other)
{
    // Without this return, assigning an object to itself would be harmless for the server count,
    // but the early return also skips the field copies.
    if (this == &other)
        return *this;
    // The old server is released only after the new one is AddRef'd, so assigning between copies
    // that share one server never drops its count to zero midway.
    IPositionServer* previous = m_pServer;
    m_bMemoryOpen = other.m_bMemoryOpen;
    m_hNewPosEvent = other.m_hNewPosEvent;
    m_iLockDepth = other.m_iLockDepth;
    m_iLastIndexRead = other.m_iLastIndexRead;
    m_bSemaphoreOpen = other.m_bSemaphoreOpen;
    std::memcpy(m_szSemaphoreName, other.m_szSemaphoreName, sizeof m_szSemaphoreName);
    m_hSemaphore = other.m_hSemaphore;
    m_Position = other.m_Position;
    m_uStatus = other.m_uStatus;
    m_iStatusMsgCode = other.m_iStatusMsgCode;
    m_hMapping = other.m_hMapping;
    m_hMutex = other.m_hMutex;
    m_pServer = other.m_pServer;
    m_pView = other.m_pView;
    m_pSharedMem = other.m_pSharedMem;
    m_bConnected = other.m_bConnected;
    if (m_pServer)
        m_pServer->AddRef();
    if (previous)
        previous->Release();
    return *this;
}

// ---- set-up and commands ----

IPositionServer* PositionAPI::Server()
{
    // Every command method goes through here, so a missing server raises E_POINTER rather than
    // dereferencing null.
    if (!m_pServer)
        _com_issue_error(E_POINTER);
    return m_pServer;
}

void PositionAPI::DropSharedMemory()
{
    // A lock held on the old mutex goes with it.
    if (m_iLockDepth > 0 && m_hMutex)
        ReleaseMutex(m_hMutex.get());
    // The connection flags go down before the handles, so a failure later in OpenSharedObjects
    // leaves the object unconnected.
    m_iLockDepth = 0;
    m_bConnected = 0;
    m_bMemoryOpen = 0;
    m_pSharedMem = nullptr;
    // Let go before opening again, so a server started anew is found rather than the memory
    // of the one before (copies keep theirs).
    m_hNewPosEvent.reset();
    // Each reset closes its handle only when no copy still shares it.
    m_hMutex.reset();
    m_pView.reset();
    m_hMapping.reset();
}

uint16_t PositionAPI::OpenSharedObjects()
{
    // Each handle is kept as soon as it opens, so after a later failure the earlier ones stay held
    // until the next drop; status 4 covers both the mapping and the view.
    DropSharedMemory();
    // Opens the server's existing mapping and creates nothing, so with no server running the
    // status is 4.
    HANDLE mapping = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, kPapiMemoryName);
    if (!mapping)
        return kStatusNoMemory;
    m_hMapping = Own(mapping);
    // Exactly the layout: a smaller mapping is refused here rather than read past its end.
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(PapiSharedMemory));
    if (!view)
        return kStatusNoMemory;
    m_pView = std::shared_ptr<void>(view, [](void* v) { UnmapViewOfFile(v); });
    HANDLE mutex = OpenMutex(MUTEX_ALL_ACCESS, false, kPapiMutexName);
    if (!mutex)
        return kStatusNoMutex;
    m_hMutex = Own(mutex);
    HANDLE event = OpenEvent(EVENT_ALL_ACCESS, false, kPapiNewPositionEventName);
    if (!event)
        return kStatusNoEvent;
    m_hNewPosEvent = Own(event);
    return 0;
}

int PositionAPI::InitInstance()
{
    IUnknown* unknown = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_PositionServer, nullptr,
                                  CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&unknown));
    IPositionServer* server = nullptr;
    if (SUCCEEDED(hr)) {
        // OleRun puts the object into its running state before the interface is asked for.
        hr = OleRun(unknown);
        if (SUCCEEDED(hr))
            hr = unknown->QueryInterface(IID_IPositionServer, reinterpret_cast<void**>(&server));
        // The IUnknown is released on both paths; server keeps its own reference from
        // QueryInterface.
        unknown->Release();
    }
    if (FAILED(hr)) {
        server = nullptr;
        // E_NOINTERFACE is not raised here: m_pServer becomes null, and the raise comes as
        // E_POINTER from Server at the status query, once the shared objects have opened.
        if (hr != E_NOINTERFACE)
            _com_issue_error(hr);
    }
    // Releasing the previous server lets InitInstance run again without keeping an extra
    // reference.
    if (m_pServer)
        m_pServer->Release();
    m_pServer = server;

    m_uStatus = OpenSharedObjects();
    if (m_uStatus == 0) {
        auto* memory = static_cast<PapiSharedMemory*>(m_pView.get());
        // The version is read before m_pSharedMem is set, so the accessors never use a view of the
        // wrong layout, though m_pView stays mapped.
        if (ReadOnce(memory->layoutVersion) != kPapiLayoutVersion) {
            m_uStatus = kStatusWrongLayout;
        } else {
            m_bMemoryOpen = 1;
            m_pSharedMem = memory;
        }
    }
    if (m_uStatus != 0)
        return 0;

    int16_t serverStatus = 0;
    Check(Server()->GetStatus(&serverStatus));
    // Example: status 2 with gpsType 15 is accepted and connects; status 2 with gpsType 11 sets
    // m_uStatus to 2 and returns 0.
    if (serverStatus != 0 &&
        !(serverStatus == kServerStatusTolerated && ReadOnce(m_pSharedMem->gpsType) == kGpsTypeTolerating))
        m_uStatus = static_cast<uint16_t>(serverStatus);
    if (m_uStatus != 0)
        return 0;
    m_bConnected = 1;
    return 1;
}

int PositionAPI::InitNextInstance()
{
    m_uStatus = OpenSharedObjects();
    if (m_uStatus != 0)
        return 0;
    m_bMemoryOpen = 1;
    // Sets m_pSharedMem without the version check InitInstance makes, and leaves m_pServer as it
    // is.
    m_pSharedMem = static_cast<PapiSharedMemory*>(m_pView.get());
    m_bConnected = 1;
    return 1;
}

int PositionAPI::ReInitPapi()
{
    IPositionServer* server = Server();
    Check(server->ReInitialize());
    int16_t serverStatus = 0;
    Check(server->GetStatus(&serverStatus));
    m_uStatus = static_cast<uint16_t>(serverStatus);
    // When already connected the shared objects are not reopened; a nonzero server status returns
    // 0 but leaves m_bConnected as it was.
    if (m_uStatus == 0 && !m_bConnected) {
        m_uStatus = OpenSharedObjects();
        if (m_uStatus == 0) {
            m_bMemoryOpen = 1;
            m_pSharedMem = static_cast<PapiSharedMemory*>(m_pView.get());
        }
    }
    if (m_uStatus != 0)
        return 0;
    m_bConnected = 1;
    return 1;
}

int PositionAPI::CloseSerialPort()
{
    IPositionServer* server = Server();
    Check(server->CloseSerialPort());
    int16_t serverStatus = 0;
    Check(server->GetStatus(&serverStatus));
    return serverStatus == 0 ? 1 : 0;
}

int PositionAPI::bSendPapiCommand(char* text)
{
    if (!text)
        return 0;
    IPositionServer* server = Server();
    BstrHolder command(ToBstr(text));
    if (!command.Get())
        return 0;
    // SendCommand replaces the BSTR with the reply; a success other than S_OK, such as S_FALSE,
    // passes Check but counts as no answer.
    const HRESULT hr = server->SendCommand(command.Address());
    Check(hr);
    if (hr != S_OK)
        return 0;
    const std::string reply = command.Utf8();
    const size_t length = std::strlen(text);
    // The buffer never grows: a 10-character command with a 4-character reply gets the reply and
    // its terminator; with a 15-character reply only its first 10 characters land before the
    // command's terminator.
    if (reply.size() < length) {
        std::memcpy(text, reply.c_str(), reply.size() + 1);
    } else {
        std::memcpy(text, reply.data(), length);  // the command's own terminator stays
    }
    return 1;
}

int PositionAPI::ExGPSComm(char* data, short length)
{
    // A zero length with a null data pointer is allowed and passes an empty string.
    if (length < 0 || (length > 0 && !data))
        return 0;
    IPositionServer* server = Server();
    // Byte for character, so receiver data passes through unchanged whatever it holds.
    std::u16string wide(static_cast<size_t>(length), u'\0');
    for (short i = 0; i < length; ++i)
        wide[static_cast<size_t>(i)] = static_cast<unsigned char>(data[i]);
    BstrHolder bytes(SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size())));
    if (!bytes.Get())
        return 0;
    Check(server->PassThrough(bytes.Get(), length));
    return 1;
}

void PositionAPI::GetJRadResponse(char* out)
{
    IPositionServer* server = Server();
    BstrHolder response(nullptr);
    Check(server->GetResponse(response.Address()));
    // The response is fetched even when out is null, so the server call and any error still
    // happen.
    if (!out)
        return;
    const std::string text = response.Utf8();
    const size_t length = std::min(text.size(), kResponseChars);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

int PositionAPI::bOpenPapiSemaphore()
{
    if (m_bSemaphoreOpen)
        return 0;
    IPositionServer* server = Server();
    // The call replaces this request string with the name, which is read back below.
    BstrHolder request(ToBstr("dummy       "));
    if (!request.Get())
        return 0;
    Check(server->RequestSemaphore(request.Address()));
    std::string name = request.Utf8();
    // The name ends at the first '*'; with none, find gives npos and the whole reply is kept.
    name = name.substr(0, name.find('*'));
    if (name == "ERROR")
        return 0;
    // The name is kept in 11 characters: the semaphore opened is the one of the kept name,
    // so the release names the same one.
    name = name.substr(0, kMaxSemaphoreName);
    HANDLE semaphore = OpenSemaphore(SEMAPHORE_ALL_ACCESS, false, name.c_str());
    if (!semaphore)
        return 0;
    m_hSemaphore = Own(semaphore);
    std::memset(m_szSemaphoreName, 0, sizeof m_szSemaphoreName);
    // The buffer is cleared first, so the kept name of at most 11 characters is always terminated
    // in the 12-byte array.
    std::memcpy(m_szSemaphoreName, name.data(), name.size());
    m_bSemaphoreOpen = 1;
    return 1;
}

int PositionAPI::bClosePapiSemaphore()
{
    if (!m_bSemaphoreOpen)
        return 0;
    IPositionServer* server = Server();
    BstrHolder name(ToBstr(m_szSemaphoreName));
    if (!name.Get())
        return 0;
    // A failed FreeSemaphore raises before the flag clears, so the semaphore is still recorded as
    // open.
    Check(server->FreeSemaphore(name.Get()));
    m_bSemaphoreOpen = 0;
    m_hSemaphore.reset();
    return 1;
}

// ---- positions ----

void PositionAPI::LockMemory()
{
    // While unconnected the depth stays 0, which ReadEntry takes as a lock not taken.
    if (!m_bConnected || !m_hMutex)
        return;
    // Only the outermost call waits; nested calls just count, so the mutex is taken once however
    // deep the nesting.
    if (m_iLockDepth == 0) {
        // A server that died holding it hands it over abandoned: taken all the same.
        const uint32_t result = WaitForSingleObject(m_hMutex.get(), INFINITE);
        // On a failed wait the depth is not raised, so the matching UnlockMemory finds depth 0 and
        // releases nothing.
        if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED_0)
            return;
    }
    ++m_iLockDepth;
}

void PositionAPI::UnlockMemory()
{
    // Also after a failed set-up cleared the connection: what is held is given back.
    if (m_iLockDepth <= 0 || !m_hMutex)
        return;
    if (--m_iLockDepth == 0)
        ReleaseMutex(m_hMutex.get());
}

bool PositionAPI::WaitForNewer(unsigned int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so waking for an event already read does not extend the total
    // wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    HANDLE event = m_hNewPosEvent.get();
    // The loop ends only on a newer index (true) or on any wait result but the event: timeout, a
    // message for this thread, or failure (false).
    for (;;) {
        // Compares with the index this object read last; any change, even one made before the
        // call, counts as newer.
        if (ReadOnce(m_pSharedMem->latestIndex) != m_iLastIndexRead)
            return true;
        uint32_t waitMs = INFINITE;
        if (timeoutMs != INFINITE) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // Past the deadline the wait is 0 ms: an event already set still counts, otherwise the
            // call times out.
            waitMs = static_cast<uint32_t>(std::max<long long>(left, 0));
        }
        // The server's event is set once per position; one left from a position already read
        // is no news, and the wait goes on for the rest of the time.
        if (MsgWaitForMultipleObjects(1, &event, false, waitMs, QS_ALLINPUT) != WAIT_OBJECT_0)
            return false;
    }
}

// Copies the latest entry, or with `advance` the one after the entry read last. A latest
// index outside the ring reads nothing.
bool PositionAPI::ReadEntry(bool advance)
{
    LockMemory();
    // Depth 0 after LockMemory means the mutex was not taken, so nothing is read from shared
    // memory.
    if (m_iLockDepth == 0)
        return false;
    const int32_t latest = ReadOnce(m_pSharedMem->latestIndex);
    bool read = false;
    if (InRing(latest)) {
        int index = latest;
        if (advance)
            index = InRing(m_iLastIndexRead) ? (m_iLastIndexRead + 1) % kPapiRingSize : 0;
        std::memcpy(&m_Position, &m_pSharedMem->ring[index], sizeof m_Position);
        // Records where the next advance starts and what WaitForNewer compares with.
        m_iLastIndexRead = index;
        read = true;
    }
    UnlockMemory();
    return read;
}

int PositionAPI::bGetCurrentPosition()
{
    if (!ConnectedMemory())
        return 0;
    // The latest entry is read but the last-read index is put back, so a following
    // bGetNextPosition or wait still sees unread entries as new.
    const int lastRead = m_iLastIndexRead;
    const bool read = ReadEntry(false);
    m_iLastIndexRead = lastRead;
    return read ? 1 : 0;
}

int PositionAPI::bGetCurrentPosition(unsigned int timeoutMs)
{
    if (!ConnectedMemory() || !WaitForNewer(timeoutMs))
        return 0;
    // Unlike the form without a wait, this one records the latest index as read.
    return ReadEntry(false) ? 1 : 0;
}

int PositionAPI::bGetNextPosition(unsigned int timeoutMs)
{
    if (!ConnectedMemory() || !WaitForNewer(timeoutMs))
        return 0;
    return ReadEntry(true) ? 1 : 0;
}

int PositionAPI::bGetFirstPosition(unsigned int timeoutMs)
{
    if (!ConnectedMemory())
        return 0;
    const int32_t latest = ReadOnce(m_pSharedMem->latestIndex);
    if (!InRing(latest))
        return 0;
    // Marking the current latest as read makes WaitForNewer wait for the server's next write, and
    // the advance then reads the entry after it.
    m_iLastIndexRead = latest;
    return bGetNextPosition(timeoutMs);
}

int PositionAPI::bGetLastPosition(unsigned int timeoutMs)
{
    // Behaves exactly as bGetNextPosition: the entry after the one read last.
    return bGetNextPosition(timeoutMs);
}

void* PositionAPI::ReadPositionPacket(void* out, int length)
{
    // Needs only a mapped layout, not a connection; LockMemory takes the mutex only while
    // connected.
    if (!out || !m_pSharedMem)
        return out;
    const size_t size = sizeof m_pSharedMem->positionPacket;
    // Example: length 40 copies 40 bytes; a length above the packet size, or -1, copies the whole
    // packet.
    const size_t count = length < 0 ? size : std::min(static_cast<size_t>(length), size);
    LockMemory();
    std::memcpy(out, m_pSharedMem->positionPacket, count);
    UnlockMemory();
    return out;
}

int PositionAPI::bGetPredictedPosition(double ms)
{
    if (!bGetCurrentPosition())
        return 0;
    AdjustPositionByTime(ms);
    return 1;
}

int PositionAPI::bGetPredictedPosition(unsigned int timeoutMs, double ms)
{
    if (!bGetCurrentPosition(timeoutMs))
        return 0;
    AdjustPositionByTime(ms);
    return 1;
}

void PositionAPI::AdjustPositionByTime(double ms)
{
    // Distance in metres from speed in m/s: 500 ms at 10 m/s gives 5 m.
    const double distance = ms * 0.001 * m_Position.fSpeed;
    const double heading = m_Position.fTrack * kRadiansPerDegree;
    // This is 2π/360, radians per degree, turning the degree offset into the radians m_Position
    // stores.
    const double toRadians = (1.0 / 360.0) * 2.0 * kPi;
    m_Position.dLat += std::cos(heading) * distance * kDegreesPerMetre * toRadians;
    // Longitude scales by 1/cos of the latitude already moved, in radians, because east-west
    // degrees shrink away from the equator.
    m_Position.dLon += (1.0 / std::cos(m_Position.dLat)) * std::sin(heading) * distance * kDegreesPerMetre * toRadians;
}

void PositionAPI::AdjustPositionByTime(double lat, double lon, double track, double speed, double ms)
{
    // Degree inputs are stored as radians, as m_Position holds them, before the projection moves
    // them.
    m_Position.dLat = lat / kDegreesPerRadian;
    m_Position.dLon = lon / kDegreesPerRadian;
    m_Position.fTrack = static_cast<float>(track);
    m_Position.fSpeed = static_cast<float>(speed);
    AdjustPositionByTime(ms);
}

// ---- the current position ----

double PositionAPI::dGetLat()
{
    // Converts the stored radians to degrees, whether or not a position has been read.
    return m_Position.dLat * kDegreesPerRadian;
}

double PositionAPI::dGetLon()
{
    return m_Position.dLon * kDegreesPerRadian;
}

double PositionAPI::dGetLatRadians()
{
    return m_Position.dLat;
}

double PositionAPI::dGetLonRadians()
{
    return m_Position.dLon;
}

double PositionAPI::dGetAlt()
{
    return m_Position.dAlt;
}

double PositionAPI::dGetTrack()
{
    return m_Position.fTrack;
}

double PositionAPI::dGetTrackRadians()
{
    return m_Position.fTrack * kRadiansPerDegree;
}

double PositionAPI::dGetSpeed()
{
    return m_Position.fSpeed;
}

double PositionAPI::dGetPosTime()
{
    return m_Position.dPosTime;
}

void PositionAPI::GetPosUtcTime(double* time, unsigned short* week, float* third)
{
    // Time and week come from the copied position, the third value straight from shared memory;
    // each pointer may be null and is then skipped.
    const PapiSharedMemory* memory = ConnectedMemory();
    if (time)
        *time = memory ? m_Position.dUtcTime : 0.0;
    if (week)
        *week = memory ? m_Position.wWeek : 0;
    if (third)
        *third = memory ? memory->utcThird : 0.0f;
}

// ---- the receiver's status ----

double PositionAPI::dGetSysTime()
{
    const PapiSharedMemory* memory = ConnectedMemory();
    // The tick count in milliseconds plus the server's base; GetTickCount wraps after about 49.7
    // days.
    return memory ? GetTickCount() + memory->sysTimeBase : 0.0;
}

float PositionAPI::fGetPdop()
{
    return FieldOr(ConnectedMemory(), &PapiSharedMemory::pdop, 0.0f);
}

float PositionAPI::fGetHdop()
{
    return FieldOr(ConnectedMemory(), &PapiSharedMemory::hdop, 0.0f);
}

float PositionAPI::fGetVdop()
{
    return FieldOr(ConnectedMemory(), &PapiSharedMemory::vdop, 0.0f);
}

float PositionAPI::fGetTdop()
{
    return FieldOr(ConnectedMemory(), &PapiSharedMemory::tdop, 0.0f);
}

float PositionAPI::fGetPPS()
{
    return FieldOr(ConnectedMemory(), &PapiSharedMemory::pps, 0.0f);
}

float PositionAPI::fGetDiffAge()
{
    const PapiSharedMemory* memory = ConnectedMemory();
    // Age as the first shared field less the second.
    return memory ? memory->diffAgeFirst - memory->diffAgeSecond : 0.0f;
}

int PositionAPI::iGetNumSats()
{
    return FieldOr(ConnectedMemory(), &PapiSharedMemory::numSats, 0);
}

int32_t PositionAPI::lGetSatMap()
{
    return FieldOr(ConnectedMemory(), &PapiSharedMemory::satMap, 0);
}

int PositionAPI::iGetFixMode()
{
    // The explicit uint8_t makes the template match the field's type; the value then widens to
    // int.
    return FieldOr<uint8_t>(ConnectedMemory(), &PapiSharedMemory::fixMode, 3);
}

int PositionAPI::iGetDgpsMode()
{
    return FieldOr<uint8_t>(ConnectedMemory(), &PapiSharedMemory::dgpsMode, 8);
}

void PositionAPI::GetGuidanceInfo(_PAPI_GUIDANCE_INFO* info)
{
    // Copies the whole guidance block; a null info or no connection leaves it untouched.
    if (PapiSharedMemory* memory = ConnectedMemory(); memory && info)
        std::memcpy(info, &memory->guidance, sizeof *info);
}

void PositionAPI::SetGuidanceInfo(_PAPI_GUIDANCE_INFO* info)
{
    // Writes into the mapping, visible to every process that maps it.
    if (PapiSharedMemory* memory = ConnectedMemory(); memory && info)
        std::memcpy(&memory->guidance, info, sizeof *info);
}

int PositionAPI::iGetGpsType()
{
    // Like the accessors after it, checks only m_pSharedMem, so it works after InitNextInstance or
    // after an InitInstance whose server status failed once the memory was open.
    return FieldOr(m_pSharedMem, &PapiSharedMemory::gpsType, 11);
}

double PositionAPI::dGetCastleHeadOffset()
{
    return FieldOr(m_pSharedMem, &PapiSharedMemory::castleHeadOffset, 0.0);
}

void PositionAPI::SetCastleHeadOffset(double offset)
{
    if (m_pSharedMem)
        m_pSharedMem->castleHeadOffset = offset;
}

int PositionAPI::iGetRtkSetupClock()
{
    return FieldOr(m_pSharedMem, &PapiSharedMemory::rtkSetupClock, 500);
}

void PositionAPI::StartRtkAcquire()
{
    // Each start method writes its own value, 1, 2 or 3, into the shared command field that
    // iGetRtkCommand reads back.
    if (m_pSharedMem)
        m_pSharedMem->rtkCommand = 1;
}

void PositionAPI::StartRtkNotMovedAcquire()
{
    if (m_pSharedMem)
        m_pSharedMem->rtkCommand = 2;
}

void PositionAPI::StartRtkHalfMeterAcquire()
{
    if (m_pSharedMem)
        m_pSharedMem->rtkCommand = 3;
}

int PositionAPI::iGetRtkCommand()
{
    return FieldOr<int16_t>(m_pSharedMem, &PapiSharedMemory::rtkCommand, 0);
}

void PositionAPI::SetCmdEnable(int enable)
{
    if (m_pSharedMem)
        m_pSharedMem->cmdEnable = enable;
}

int PositionAPI::bReferenceRtkAvailable()
{
    // Available when the reference value is below 99990; no memory counts as unavailable.
    return m_pSharedMem && m_pSharedMem->referenceRtk < 99990.0 ? 1 : 0;
}

void PositionAPI::SetJobPath(char* path)
{
    if (!m_pSharedMem || !path)
        return;
    // strnlen stops at the field size: a path that fills the field or more leaves the stored one
    // unchanged; otherwise the terminator is copied too.
    const size_t length = strnlen(path, sizeof m_pSharedMem->jobPath);
    if (length >= sizeof m_pSharedMem->jobPath)
        return;
    std::memcpy(m_pSharedMem->jobPath, path, length + 1);
}

void PositionAPI::GetJobPath(char* out)
{
    if (!out)
        return;
    out[0] = '\0';
    if (!m_pSharedMem)
        return;
    char copy[sizeof m_pSharedMem->jobPath];
    // A snapshot is taken, then cut at the last byte at most, so a field without a terminator
    // still gives a bounded string in out.
    std::memcpy(copy, m_pSharedMem->jobPath, sizeof copy);
    const size_t length = strnlen(copy, sizeof copy - 1);
    std::memcpy(out, copy, length);
    out[length] = '\0';
}

// ---- status messages ----

void PositionAPI::GetStatusString(char* out, _STATUS_MESSAGE_CODE code)
{
    if (out)
        out[0] = '\0';
    // Code 0 never matches, so it only clears out and resets the walk.
    if (code != PAPI_STATUS_NONE && m_pSharedMem)
        for (const PapiStatusMessage& entry : m_pSharedMem->status)
            if (ReadOnce(entry.code) == code) {
                if (out)
                    CopyStatusText(entry, out);
                // Records the code so GetNextStatusString continues after it; no match resets the
                // walk to 0.
                m_iStatusMsgCode = code;
                return;
            }
    m_iStatusMsgCode = 0;
}

void PositionAPI::GetNextStatusString(char* out, _STATUS_MESSAGE_CODE* code)
{
    const PapiStatusMessage* next = nullptr;
    int16_t nextCode = 0;
    if (m_pSharedMem)
        for (const PapiStatusMessage& entry : m_pSharedMem->status) {
            const int16_t c = ReadOnce(entry.code);
            // Picks the smallest active code above the last one returned, among codes 1 to 23:
            // with 3, 7 and 12 active and 7 returned last, 12 comes next; after 12 none is found
            // and the walk resets to 0.
            if (c != 0 && c < 24 && c > m_iStatusMsgCode && (!next || c < nextCode)) {
                next = &entry;
                nextCode = c;
            }
        }
    m_iStatusMsgCode = nextCode;
    if (code)
        *code = static_cast<_STATUS_MESSAGE_CODE>(nextCode);
    if (!out)
        return;
    out[0] = '\0';
    if (next)
        CopyStatusText(*next, out);
}
