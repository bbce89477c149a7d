#pragma once
// The GPS device as the rest of the program sees it: the latest fix, published for every
// thread and brought forward to the present on request, how good that fix is, the ring of
// recent fixes, and the way to send the receiver commands. The serial receiver (SGpsSerial)
// and the simulator (SGpsSimulate) are the two kinds; the application keeps the active one.
//
// Threads: ReadFix and GetProjectedFix run on the user-interface thread and on the flow
// cycle's timer thread, the parallel-port I/O thread clears the fix-valid flag, the decoding
// runs on the receiver's reader thread. The quality, flags, ages and DOPs are atomics read
// without a lock by the data fields and the flight log; the published fix has its own lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "devices/CDevice.h"
#include "devices/CGPSCommand.h"
#include "devices/GpsFixRing.h"
#include "foundation/SPosGps.h"
#include "foundation/SSafePos.h"
#include "platform/kernel/CCriticalSection.h"
#include "platform/kernel/CEvent.h"

class CGPSDataReader;

// Results of the fix requests.
enum GpsFixResult : int {
    GPSFIX_OK = 0,
    GPSFIX_NO_DATA = 702,       // nothing fresh yet
    GPSFIX_TIMED_OUT = 703,     // nothing fresh, and the request's time-out has passed
    GPSFIX_STALE = 706,         // the published fix was older than 10 s, or dated ahead of now
};

class SGps : public CDevice {
public:
    // A published fix older than this is not brought forward (s).
    static constexpr double kMaxProjectionAge = 10.0;
    // Without a fix for this long the fix quality drops to none (s).
    static constexpr double kFixLostAfter = 5.0;
    // GetFixAtTime waits this long for the next fix (ms).
    static constexpr uint32_t kFixWaitMs = 100;

    explicit SGps(std::string name);
    ~SGps() override;

    bool UsesMasterConfig() const override;

    // The device's start-up error; 0 when it is ready.
    virtual int CheckStartup();
    // No GPS device talks to its receiver this way: -1.
    virtual int SendText(const std::string& text, int timeoutMs);
    virtual int ReadLine(std::string& line, int timeoutMs);
    // Has the receiver configured again.
    virtual bool RestartReader() = 0;
    // Queue a command (object or text) for the receiver, with "$JSAVE" after it when save is
    // set, waiting for its reply when wait is set. Whether it was taken; the base takes none.
    virtual bool QueueCommand(std::unique_ptr<CGPSCommand> command, bool save, bool wait);
    virtual bool SendCommand(const std::string& text, int timeoutMs, bool save, bool wait);
    // The captured reply; true when there is one.
    virtual bool GetReplyText(std::string& text);
    virtual void ClearReply();
    virtual void SetReplyCapture(bool capture) = 0;
    virtual std::string GetStatusText() = 0;
    virtual bool IsConfigured() = 0;
    virtual CGPSDataReader* GetReader() = 0;
    // Fix quality and differential type from the receiver's fix mode.
    virtual void ComputeFixQuality();
    // A new position arrived recently.
    virtual bool HasFreshData(int timeoutMs);
    // The newest position into the current and the published fix.
    virtual bool TakeLatestPosition();

    // The newest position, when one is fresh; GPSFIX_NO_DATA or, once the time-out has passed,
    // GPSFIX_TIMED_OUT otherwise. Never waits. Called with 0 by the view's tick.
    int ReadFix(int timeoutMs);
    // The published fix brought forward to now along its heading. False without a valid fix,
    // or (setting the status word to GPSFIX_STALE) when it is older than 10 s or dated ahead;
    // out then holds the published fix as it is.
    bool GetProjectedFix(SPosGps& out);
    // The published fix as it is, waiting up to waitMs for its lock: 0, or ERR_LOCK_TIMEOUT.
    int GetPublishedFix(SPosGps& out, uint32_t waitMs) { return m_published.Get(out, waitMs); }
    // Sends with SendText, then reads lines until a "$>" reply or the time-out: 0 with the
    // reply, else the last result. Since no device implements SendText, -1 at once.
    int SendAndWaitPrompt(const std::string& text, std::string& reply, int timeoutMs);
    // Where the aircraft was at a GPS time (s): waits up to waitMs for the next fix, then
    // interpolates between the two ring entries around that time. False when no fix came or
    // the ring does not span the time.
    bool GetFixAtTime(SPosGps& out, double gpsTime, uint32_t waitMs = kFixWaitMs);
    static SPosGps InterpolateFix(const SPosGps& first, const SPosGps& second, double gpsTime);

    bool IsFixValid() const { return m_fixValid; }
    bool IsDifferential() const { return m_differential; }
    int GetFixQuality() const { return m_fixQuality; }
    int GetDifferentialType() const { return m_differentialType; }
    double GetFixGpsTime() const;
    SPosGps GetCurrentFix() const;
    double GetHdop() const { return m_hdop; }
    double GetVdop() const { return m_vdop; }
    double GetPdop() const { return m_pdop; }
    int GetSatelliteCount() const { return m_satelliteCount; }
    double GetDifferentialAge() const { return m_differentialAge; }
    double GetDelayComp() const { return m_delayComp; }
    void SetDelayCompMs(double milliseconds) { m_delayComp = milliseconds / 1000.0; }
    void SetLocalOffset(double seconds) { m_localOffset = seconds; }
    double GetLocalOffset() const { return m_localOffset; }
    // GPS time of the published fix plus the local-time offset.
    double GetLocalFixTime();
    double AddLocalOffset(double gpsTime) const { return gpsTime + m_localOffset; }
    double GetLastFixReceiptTime() const { return m_lastFixReceiptTime; }
    int GetStatus() const { return m_status; }
    const std::string& GetTypeName() const { return m_typeName; }

    // Valid with quality 2 or 3, differential with type 2.
    void UpdateFixFlags();
    void SetFixValid(bool valid) { m_fixValid = valid; }

    const GpsFixRing& GetFixRing() const { return m_ring; }
    // Signalled at every new decoded fix; manual reset.
    CEvent& GetFixEvent() { return m_fixEvent; }

    static double GetTickSeconds();

protected:
    void SetCurrentFix(const SPosGps& fix);
    void Publish(const SPosGps& fix);
    // A new decoded fix: into the ring, and the fix event signalled.
    void OnNewFix(const SPosGps& fix);

    std::string m_typeName;
    std::atomic<int> m_fixQuality{0};
    std::atomic<int> m_differentialType{0};
    std::atomic<double> m_lastFixReceiptTime{0.0};
    std::atomic<double> m_differentialAge{0.0};
    std::atomic<double> m_hdop{0.0};
    std::atomic<double> m_vdop{0.0};
    std::atomic<double> m_pdop{0.0};
    std::atomic<int> m_satelliteCount{0};

private:
    SPosGps m_currentFix;
    mutable CCriticalSection m_currentFixLock;
    SSafePos m_published;
    CEvent m_fixEvent{false, true};
    GpsFixRing m_ring;

    std::atomic<int> m_status{0};
    std::atomic<bool> m_fixValid{false};
    std::atomic<bool> m_differential{false};
    std::atomic<double> m_delayComp{0.0};
    std::atomic<double> m_localOffset{0.0};
};
