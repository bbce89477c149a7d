/*
 * The queue is a ring of slots indexed by read and write positions. Equal positions mean empty,
 * and it counts as full while one slot is still free, so equality never means full. Every method
 * takes the lock, and pushes and pops move ownership of the unique_ptr in or out.
 */
#include "telemetry/CMsgQueue.h"

#include <mutex>

CMsgQueue::~CMsgQueue()
{
    Clear();
}

bool CMsgQueue::Push(std::unique_ptr<QueueItem>& item)
{
    std::lock_guard<CCriticalSection> lock(m_lock);
    // A null item is refused as if the queue were full. With read at 0 and write at 99, Next gives
    // 0, so the 99th item is the last taken.
    if (!item || Next(m_write) == m_read)
        return false;
    m_slots[m_write] = std::move(item);
    m_write = Next(m_write);
    return true;
}

bool CMsgQueue::Push(std::vector<uint8_t>& message)
{
    auto item = std::make_unique<QueueItem>();
    item->data = std::move(message);
    if (Push(item))
        return true;
    // The refused bytes go back to the caller.
    message = std::move(item->data);
    return false;
}

std::unique_ptr<QueueItem> CMsgQueue::Pop()
{
    std::lock_guard<CCriticalSection> lock(m_lock);
    if (m_read == m_write)
        return nullptr;
    std::unique_ptr<QueueItem> item = std::move(m_slots[m_read]);
    m_read = Next(m_read);
    return item;
}

QueueItem* CMsgQueue::Peek()
{
    return PeekAt(0);
}

QueueItem* CMsgQueue::PeekAt(int n)
{
    std::lock_guard<CCriticalSection> lock(m_lock);
    // A place beyond the newest item is refused rather than read from a stale slot.
    if (n < 0 || n >= (m_write - m_read + kSlots) % kSlots)
        return nullptr;
    return m_slots[(m_read + n) % kSlots].get();
}

bool CMsgQueue::IsEmpty()
{
    std::lock_guard<CCriticalSection> lock(m_lock);
    return m_read == m_write;
}

bool CMsgQueue::IsFull()
{
    std::lock_guard<CCriticalSection> lock(m_lock);
    return Next(m_write) == m_read;
}

int CMsgQueue::Count()
{
    std::lock_guard<CCriticalSection> lock(m_lock);
    return (m_write - m_read + kSlots) % kSlots;
}

void CMsgQueue::Clear()
{
    std::lock_guard<CCriticalSection> lock(m_lock);
    while (m_read != m_write) {
        m_slots[m_read].reset();
        m_read = Next(m_read);
    }
}
