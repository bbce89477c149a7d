#include "telemetry/CCommChannel.h"

#include <chrono>

CCommChannel::~CCommChannel()
{
    WaitForFlushThread();
    m_queue.Clear();
}

bool CCommChannel::Queue(std::vector<uint8_t>& message)
{
    auto item = std::make_unique<QueueItem>();
    item->data = std::move(message);
    if (m_queue.Push(item))
        return true;
    message = std::move(item->data);
    return false;
}

bool CCommChannel::Send(std::vector<uint8_t>& message)
{
    if (!IsConnected())
        return Queue(message);
    if (m_queue.IsEmpty()) {
        if (SendRaw(message.data(), static_cast<uint32_t>(message.size()))) {
            message.clear();
            return true;
        }
        // The link just failed: the message waits for the next connection.
        return Queue(message);
    }
    if (m_queue.IsFull()) {
        StartFlushThread();
        return false;
    }
    const bool queued = Queue(message);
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
    std::lock_guard<std::mutex> lock(m_flushLock);
    if (m_flushThread.joinable())
        m_flushThread.join();
}

void CCommChannel::FlushThread()
{
    while (!m_queue.IsEmpty() && IsConnected()) {
        std::unique_ptr<QueueItem> item = m_queue.Pop();
        if (!item)
            break;
        // A message the link refuses is dropped, and the flush ends with the link.
        if (!SendRaw(item->data.data(), item->Length()))
            break;
        item.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(kFlushPauseMs));
    }
    m_flushRunning = false;
}
