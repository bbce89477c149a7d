#pragma once
// A link to the tracking service. Send puts a framed message on the wire at once when the link
// is up and nothing waits before it; otherwise the message waits in the channel's queue, which
// a flush thread empties, 100 ms apart, while the link stays up. A message leaves the queue
// only once it went out, so a link that fails under the flush loses nothing.
//
// Threads: Send runs under the telemetry manager's scheduler lock (user-interface thread and
// spray-switch thread); the flush thread and a channel's own threads run alongside. A channel
// whose SendRaw or IsConnected the flush thread calls must end the flush thread in its own
// destructor (WaitForFlushThread), before its part of the object goes.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "telemetry/CMsgQueue.h"

class CCommChannel {
public:
    static constexpr uint32_t kFlushPauseMs = 100;

    CCommChannel() = default;
    CCommChannel(const CCommChannel&) = delete;
    CCommChannel& operator=(const CCommChannel&) = delete;
    // Waits for the flush thread and drops what is still queued.
    virtual ~CCommChannel();

    virtual bool Open() = 0;
    // Writes the whole message; false when the link failed. Never takes the bytes.
    virtual bool SendRaw(const uint8_t* data, uint32_t length) = 0;
    // True when the channel took the message (sent, or queued for later): it is moved out of
    // `message`. False when it did not (queue full): the message stays with the caller.
    virtual bool Send(std::vector<uint8_t>& message);
    virtual bool IsConnected() = 0;
    virtual void Reconnect() = 0;
    virtual bool Start() { return true; }
    virtual bool Stop() { return true; }

    // A report went out on either link: the satellite-modem device is marked alive (the view's
    // link icon) and the bytes count toward the modem totals.
    static void NoteSent(uint32_t bytes);

    // Starts the flush thread unless one is running. True.
    bool StartFlushThread();
    bool IsFlushing() const { return m_flushRunning.load(); }
    int QueuedCount() { return m_queue.Count(); }

protected:
    void WaitForFlushThread();

    CMsgQueue m_queue;

private:
    void FlushThread();

    std::mutex m_flushLock;
    std::thread m_flushThread;
    std::atomic<bool> m_flushRunning{false};
};
