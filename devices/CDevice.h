#pragma once
// A serial device of the aircraft (GPS receiver or its simulator, laser altimeter, weather
// probe, satellite modem) as the device registry, the view's run-time loop and the
// device-attach thread see it: its name, its port settings as texts, whether it is open and
// whether its data are alive, and the operations that open, poll, close and release it without
// knowing its kind.
//
// Threads: every field group has its own lock, so the view's tick, the device-attach thread and
// the telemetry can read and set the flags of one device at once. Lock order: open/close, then
// open flag; last seen, then time-out, then data alive.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/kernel/CCriticalSection.h"

class CDevice {
public:
    static constexpr uint32_t kDefaultTimeoutMs = 1000;

    // Indexes of SetDetail and GetDetail.
    static constexpr int kDetailBaud = 0;
    static constexpr int kDetailDataBits = 1;
    static constexpr int kDetailStopBits = 2;
    static constexpr int kDetailParity = 3;

    explicit CDevice(std::string name);
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;
    virtual ~CDevice();

    // The port number of a port text: the number after its first three characters ("COM12"
    // gives 12); 0 when there is none.
    static int PortNumberOf(const std::string& port);

    // Whether the port settings come from a device settings record.
    virtual bool UsesMasterConfig() const;
    virtual bool HookQuery();
    virtual int HookAction();
    virtual int IsEnabled() const;
    // Each throws CDeviceException and changes nothing while the device is open.
    virtual void SetPortName(const std::string& port);
    virtual void SetBaud(const std::string& baud);
    virtual void SetDataBits(const std::string& dataBits);
    virtual void SetStopBits(const std::string& stopBits);
    virtual void SetParity(const std::string& parity);
    virtual void Poll();
    // Deletes a singleton device and forgets it.
    virtual void ReleaseInstance() = 0;
    // Close and open the port; non-zero on success. Called by Close and Open under the
    // open/close lock; they may set or clear the open flag themselves.
    virtual int DoClose() = 0;
    virtual int DoOpen() = 0;

    std::string GetName() const;
    std::string GetPort() const;
    // 0 baud, 1 data bits, 2 stop bits, 3 parity; another index throws CDeviceException.
    std::string GetDetail(int index) const;
    void SetDetail(int index, const std::string& text);
    std::string GetBaud() const { return GetDetail(kDetailBaud); }
    std::string GetDataBits() const { return GetDetail(kDetailDataBits); }
    std::string GetStopBits() const { return GetDetail(kDetailStopBits); }
    std::string GetParity() const { return GetDetail(kDetailParity); }

    void SetOpenFlag(int open);
    int IsOpen() const;
    void SetAlive(int alive);
    int IsAlive() const;
    void SetTimeout(uint32_t milliseconds);
    uint32_t GetTimeout() const;
    uint32_t GetLastSeen() const;
    int IsWatched() const { return m_watched; }
    // Records the tick of good data; the data are alive when that tick is less than the data
    // time-out ago.
    void SetLastSeen(uint32_t tick);

    // The open flag, after DoOpen when the device was closed.
    int Open();
    // 1 when the device is closed afterwards.
    int Close();

protected:
    // Held by Open and Close while DoOpen or DoClose runs; a device's poll takes it too, so that
    // reading the port never overlaps opening or closing it on another thread.
    CCriticalSection& OpenCloseLock() { return m_openCloseLock; }
    void SetNameText(const std::string& name);
    void SetWatched(int watched) { m_watched = watched; }
    // The stores behind the setters, without the open check.
    void StoreText(std::string& field, const std::string& text);

    std::atomic<int> m_enabled{0};
    std::atomic<int> m_watched{0};

private:
    void ThrowIfOpen(const char* text) const;

    std::string m_name;
    std::string m_port;
    std::string m_stopBits;
    std::string m_dataBits;
    std::string m_baud;
    std::string m_parity;
    int m_open = 0;
    int m_alive = 0;
    uint32_t m_lastSeen = 0;
    uint32_t m_timeout = kDefaultTimeoutMs;

    mutable CCriticalSection m_textLock;
    mutable CCriticalSection m_openFlagLock;
    mutable CCriticalSection m_aliveLock;
    mutable CCriticalSection m_openCloseLock;
    mutable CCriticalSection m_timeoutLock;
    mutable CCriticalSection m_lastSeenLock;
};
