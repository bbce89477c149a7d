#pragma once
// The port of the GPS receiver as its reader sees it: opened from the reader's thread (retried
// while that fails), read in small pieces and written with the receiver commands.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class CGPSPortObj {
public:
    // Last error values.
    static constexpr uint16_t kNoError = 0;
    static constexpr uint16_t kOpenFailed = 1;   // the port could not be opened
    static constexpr uint16_t kStateFailed = 2;  // its line settings could not be read or set
    static constexpr uint16_t kReadFailed = 3;   // a read failed: the device went away

    CGPSPortObj() = default;
    CGPSPortObj(const CGPSPortObj&) = delete;
    CGPSPortObj& operator=(const CGPSPortObj&) = delete;
    virtual ~CGPSPortObj() = default;

    virtual bool Open() = 0;
    virtual bool Close();
    // Bytes read into the buffer, 0 when none came. A port that fails to read (an adapter
    // unplugged, the other end gone) closes itself with kReadFailed, so its owner sees it closed.
    virtual size_t Read(std::span<uint8_t> buffer) = 0;
    // Whether the write call succeeded (not how much went out).
    virtual bool Write(const uint8_t* bytes, size_t count) = 0;

    bool IsOpen() const { return m_isOpen != 0; }
    uint16_t LastError() const { return m_lastError; }
    // The port's name in the program ("COM2"); empty for a port without one.
    virtual std::string GetName() const { return {}; }
    // The system's error code of the last Open that failed; 0 after one that succeeded.
    uint32_t GetOpenError() const { return m_openError; }

protected:
    uint8_t m_closed = 0;
    // Read by other threads (is the receiver there?) while the reader thread opens and closes.
    std::atomic<uint8_t> m_isOpen{0};
    uint16_t m_lastError = kNoError;
    uint32_t m_openError = 0;
};
