#pragma once
// The GPS device of the real receiver on its serial port: it owns the receiver's reader, turns
// the receiver's position (Bin1) and satellite (Bin2) messages into fixes, fix quality and
// satellite data, publishes each taken fix brought forward by the delay compensation, and
// queues the receiver commands of the view and the GPS pages. One per process, made by
// Instance; the device registry hands it out as "GPS".
//
// Threads: the message handlers run on the reader thread, TakeLatestPosition and the commands
// on the user-interface thread. The position data and the satellite data have a lock each,
// taken in that order.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "devices/CGPSDataReader.h"
#include "devices/GpsBin1Decoder.h"
#include "devices/GpsBinBlock.h"
#include "devices/SGps.h"
#include "platform/kernel/CCriticalSection.h"

class SGpsSerial : public SGps {
public:
    // A position older than this is not fresh (ms).
    static constexpr uint32_t kFreshMs = 500;
    // How long a command sent with the wait flag waits for its reply (ms).
    static constexpr uint32_t kReplyWaitMs = 3000;
    // How long the start-up check waits for the reader's first try of its port (ms).
    static constexpr uint32_t kFirstOpenWaitMs = 5000;

    struct Timing {
        CGPSDataReader::Timing reader;
        uint32_t replyWaitMs = kReplyWaitMs;
    };

    // The receiver, created and opened (its reader running) on the first call. After
    // ReleaseInstance, or once the device was deleted, null for the rest of the process.
    static SGpsSerial* Instance();
    // Stops the reader, then goes.
    ~SGpsSerial() override;

    void ReleaseInstance() override;
    // Starts the reader thread; 1 unless it cannot start.
    int DoOpen() override;
    // Stops the reader thread; 1.
    int DoClose() override;

    // The reader's port error, once the reader has tried its port: 0, 1 (q-Fix refused) or 2
    // (port unavailable).
    int CheckStartup() override;
    bool RestartReader() override;
    bool QueueCommand(std::unique_ptr<CGPSCommand> command, bool save, bool wait) override;
    // The time-out is taken as a signed 16-bit number of milliseconds (a negative one as 0).
    bool SendCommand(const std::string& text, int timeoutMs, bool save, bool wait) override;
    bool GetReplyText(std::string& text) override;
    void ClearReply() override;
    void SetReplyCapture(bool capture) override;
    std::string GetStatusText() override;
    bool IsConfigured() override;
    CGPSDataReader* GetReader() override;
    void ComputeFixQuality() override;
    // The port is open and a position message came no more than kFreshMs ago.
    bool HasFreshData(int timeoutMs) override;
    bool TakeLatestPosition() override;

    // Reader thread: the handler of both block ids, and what it calls.
    static void OnBinary(const uint8_t* block, size_t length, void* context);
    void HandleBin1(const uint8_t* block, size_t length);
    void HandleBin2(const uint8_t* block, size_t length);

protected:
    // Creates the reader with these waits and opens the device, which starts it.
    SGpsSerial();
    explicit SGpsSerial(const Timing& timing);

private:
    std::unique_ptr<CGPSDataReader> m_reader;
    uint32_t m_replyWaitMs;

    // Position lock: the newest position message, the decoder and the decoded fix.
    mutable CCriticalSection m_positionLock;
    GpsBin1 m_bin1;
    GpsBin1Decoder m_decoder;
    SPosGps m_decoded;
    bool m_decodedValid = false;
    double m_lastGpsTime = 0.0;

    // Satellite lock.
    mutable CCriticalSection m_bin2Lock;
    GpsBin2 m_bin2;
    bool m_bin2Seen = false;

    std::atomic<uint32_t> m_lastBin1Tick{0};
    std::atomic<bool> m_bin1Seen{false};
};
