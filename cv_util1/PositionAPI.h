#pragma once
// The client of a separate position-server process, which owns a GPS receiver and publishes
// its fixes: commands and status through the server object, positions through the server's
// shared memory (a ring of the last 500 positions and the receiver's status, guarded by the
// server's named mutex, with an event set at each new position). The client copies one
// position at a time into itself, where the accessors read it and can project it ahead.
//
// One object belongs to one thread at a time. Failures of set-up are kept in m_uStatus; a
// failed server call, or one made without a server, raises _com_error. Copies share the
// server (each holds its own reference) and the named objects' handles, which close with the
// last copy.
#include <cstdint>
#include <memory>

#include "cv_util1/CvUtil1Api.h"
#include "cv_util1/PapiSharedMemory.h"
#include "platform/kernel/KernelObject.h"

class IPositionServer;

class CV_UTIL1_API PositionAPI {
public:
    PositionAPI();
    PositionAPI(const PositionAPI& other);
    ~PositionAPI();
    PositionAPI& operator=(const PositionAPI& other);

    // Full set-up: the server object, the shared objects and the layout check, the server's
    // status; 1 when connected. Raises _com_error when the server object cannot be had
    // (E_POINTER when it lacks the interface).
    int InitInstance();
    // The shared objects only, for a client that does not talk to the server object (no
    // layout check); 1 and connected on success.
    int InitNextInstance();
    // Has the server re-initialise, then takes its status (and opens the shared objects when
    // not connected yet); 1 when the status ends 0.
    int ReInitPapi();
    // Has the server close the receiver's serial port; 1 when the server's status is then 0.
    int CloseSerialPort();
    // The reply replaces the command in text, cut to the command's length; 1 when answered.
    int bSendPapiCommand(char* text);
    // Passes `length` bytes through to the receiver as they stand; 1 when the call succeeded.
    int ExGPSComm(char* data, short length);
    // The receiver's latest response, at most 127 characters and the terminator.
    void GetJRadResponse(char* out);
    // Asks the server for a semaphore and opens it; 0 when one is open already, when the
    // server answers "ERROR" or when it cannot be opened. Names are cut to 11 characters.
    int bOpenPapiSemaphore();
    int bClosePapiSemaphore();

    // The latest position; 0 unless connected.
    int bGetCurrentPosition();
    // As above, but when nothing newer than the entry read last has come, waits up to
    // timeoutMs for the server's next position; 0 when none came in time or a message came
    // to this thread first (the current position is then unchanged).
    int bGetCurrentPosition(unsigned int timeoutMs);
    // The entry after the one read last (waiting as above when there is none yet).
    int bGetNextPosition(unsigned int timeoutMs);
    // The first position the server writes from now on.
    int bGetFirstPosition(unsigned int timeoutMs);
    int bGetLastPosition(unsigned int timeoutMs);
    // The server's position packet: min(length, 128) bytes (a negative length counts as 128).
    void* ReadPositionPacket(void* out, int length);
    // The current position projected ms milliseconds ahead along its track.
    int bGetPredictedPosition(double ms);
    int bGetPredictedPosition(unsigned int timeoutMs, double ms);
    void AdjustPositionByTime(double ms);
    // Sets the position (degrees), track (degrees) and speed (m/s), then projects it.
    void AdjustPositionByTime(double lat, double lon, double track, double speed, double ms);
    // The server's mutex, taken once for any number of nested calls; only while connected.
    void LockMemory();
    void UnlockMemory();

    // The current position.
    double dGetLat();
    double dGetLon();
    double dGetLatRadians();
    double dGetLonRadians();
    double dGetAlt();
    double dGetTrack();
    double dGetTrackRadians();
    double dGetSpeed();
    double dGetPosTime();
    // While connected: the position's time and week values and the server's third time value.
    void GetPosUtcTime(double* time, unsigned short* week, float* third);

    // The receiver's status: the value while connected, else the fallback in parentheses:
    // system time (0), DOPs and pulse-per-second (0), differential age (0), satellites and
    // their map (0), fix mode (3), differential mode (8); guidance data (nothing copied).
    double dGetSysTime();
    float fGetPdop();
    float fGetHdop();
    float fGetVdop();
    float fGetTdop();
    float fGetPPS();
    float fGetDiffAge();
    int iGetNumSats();
    int32_t lGetSatMap();
    int iGetFixMode();
    int iGetDgpsMode();
    void GetGuidanceInfo(_PAPI_GUIDANCE_INFO* info);
    void SetGuidanceInfo(_PAPI_GUIDANCE_INFO* info);

    // These need only the shared memory (fallbacks: type 11, offset 0, clock 500, command 0,
    // no reference, empty job path).
    int iGetGpsType();
    double dGetCastleHeadOffset();
    void SetCastleHeadOffset(double offset);
    int iGetRtkSetupClock();
    void StartRtkAcquire();
    void StartRtkNotMovedAcquire();
    void StartRtkHalfMeterAcquire();
    int iGetRtkCommand();
    int bReferenceRtkAvailable();
    // Stored only when shorter than 128 characters.
    void SetJobPath(char* path);
    void GetJobPath(char* out);

    // The text of the first message of that code (code 0, or none: empty); out holds 50 bytes.
    void GetStatusString(char* out, _STATUS_MESSAGE_CODE code);
    // The active message with the next higher code than the one returned last; when there is
    // none, an empty text and code 0, and the walk starts again.
    void GetNextStatusString(char* out, _STATUS_MESSAGE_CODE* code);

private:
    void SetCmdEnable(int enable);

    IPositionServer* Server();
    // Opens mapping, view, mutex and event in place of those held; 0 or the status code.
    uint16_t OpenSharedObjects();
    void DropSharedMemory();
    bool WaitForNewer(unsigned int timeoutMs);
    bool ReadEntry(bool advance);
    PapiSharedMemory* ConnectedMemory() const { return m_bConnected ? m_pSharedMem : nullptr; }

    int m_bMemoryOpen = 0;
    std::shared_ptr<plat::KernelObject> m_hNewPosEvent;
    int m_iLockDepth = 0;
    int m_iLastIndexRead = 0;
    int m_bSemaphoreOpen = 0;
    char m_szSemaphoreName[12] = {};
    std::shared_ptr<plat::KernelObject> m_hSemaphore;
    PapiPositionRecord m_Position{};

public:
    // 0, or the error code of the last set-up: 2 server status 2 with a receiver type other
    // than 15, 4 no shared memory, 5 no mutex, 6 no event, 8 layout version not 114, else the
    // server's own status.
    uint16_t m_uStatus = 0;

private:
    int16_t m_iStatusMsgCode = 0;
    std::shared_ptr<plat::KernelObject> m_hMapping;
    std::shared_ptr<plat::KernelObject> m_hMutex;
    IPositionServer* m_pServer = nullptr;
    std::shared_ptr<void> m_pView;
    PapiSharedMemory* m_pSharedMem = nullptr;
    int m_bConnected = 0;
};
