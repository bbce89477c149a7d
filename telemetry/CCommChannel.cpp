#include "telemetry/CCommChannel.h"

#include <chrono>

#include "app/CVelmoraDoc.h"
#include "devices/CSatModemDev.h"
#include "platform/kernel/SysTime.h"

CCommChannel::~CCommChannel()
{
    WaitForFlushThread();
    m_queue.Clear();
}

bool CCommChannel::Send(std::vector<uint8_t>& message)
{
    if (!IsConnected())
        return m_queue.Push(message);
    if (m_queue.IsEmpty()) {
        if (SendRaw(message.data(), static_cast<uint32_t>(message.size()))) {
            message.clear();
            return true;
        }
        // The link just failed: the message waits for the next connection.
        return m_queue.Push(message);
    }
    if (m_queue.IsFull()) {
        StartFlushThread();
        return false;
    }
    const bool queued = m_queue.Push(message);
    StartFlushThread();
    return queued;
}

bool CCommChannel::StartFlushThread()
{
    std::lock_guard<std::mutex> lock(m_flushLock);
    if (m_flushRunning)
        return true;
    if (m_flushThread.joinable())
        m_flushThread.join();  // the previous flush has ended
    m_flushRunning = true;
    m_flushThread = std::thread([this] { FlushThread(); });
    return true;
}

void CCommChannel::WaitForFlushThread()
{
    std::thread flush;
    {
        std::lock_guard<std::mutex> lock(m_flushLock);
        flush = std::move(m_flushThread);
    }
    // Joined outside the lock: the flush thread takes it to decide whether to end.
    if (flush.joinable())
        flush.join();
}

void CCommChannel::FlushThread()
{
    for (;;) {
        bool failed = false;
        while (!m_queue.IsEmpty() && IsConnected()) {
            // The oldest message stays queued until it went out: Send keeps queueing behind
            // it meanwhile, so nothing overtakes it, and a link that drops mid-message leaves
            // it for the next connection.
            QueueItem* item = m_queue.Peek();
            if (!item)
                break;
            if (!SendRaw(item->data.data(), item->Length())) {
                failed = true;
                break;
            }
            m_queue.Pop();
            std::this_thread::sleep_for(std::chrono::milliseconds(kFlushPauseMs));
        }
        // Decided under the lock that StartFlushThread takes, so a message queued just now
        // is either seen here or starts the next flush.
        std::lock_guard<std::mutex> lock(m_flushLock);
        if (failed || m_queue.IsEmpty() || !IsConnected()) {
            m_flushRunning = false;
            return;
        }
    }
}

void CCommChannel::NoteSent(uint32_t bytes)
{
    if (CSatModemDev* modem = CSatModemDev::Instance())
        modem->SetLastSeen(GetTickCount());
    if (CVelmoraDoc* doc = g_pDoc)
        doc->AddModemBytes(static_cast<double>(bytes));
}
