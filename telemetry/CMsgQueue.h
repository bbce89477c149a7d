#pragma once
// The outgoing messages of a channel or of the satellite modem: a fixed ring of 100 slots that
// holds at most 99 items, oldest first. Every operation is atomic under the queue's own lock,
// so the user-interface thread, the spray-switch thread and the sending threads share it.
#include <array>
#include <memory>

#include "platform/kernel/CCriticalSection.h"
#include "telemetry/QueueItem.h"

class CMsgQueue {
public:
    static constexpr int kSlots = 100;

    CMsgQueue() = default;
    CMsgQueue(const CMsgQueue&) = delete;
    CMsgQueue& operator=(const CMsgQueue&) = delete;
    ~CMsgQueue();

    // False when full: the item stays with the caller.
    bool Push(std::unique_ptr<QueueItem>& item);
    // The message as a new item; moved out of `message` only when it was queued.
    bool Push(std::vector<uint8_t>& message);
    // The oldest item, taken out; null when empty.
    std::unique_ptr<QueueItem> Pop();
    // The oldest item, left in place; null when empty. The pointer stays valid until the item
    // is popped or the queue cleared.
    QueueItem* Peek();
    // The item n places after the oldest; null past the newest.
    QueueItem* PeekAt(int n);
    bool IsEmpty();
    bool IsFull();
    int Count();
    // Drops every queued item.
    void Clear();

private:
    static int Next(int index) { return (index + 1) % kSlots; }

    CCriticalSection m_lock;
    std::array<std::unique_ptr<QueueItem>, kSlots> m_slots;
    int m_read = 0;
    int m_write = 0;
};
