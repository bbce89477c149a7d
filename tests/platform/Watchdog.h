#pragma once
// Ends the message loop of the thread that made it (WM_QUIT with 99) when a test's program has
// not ended within the limit, so that a fault fails the test instead of hanging it.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ui/ThreadQueue.h"

class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : m_queue(plat::ThreadQueue::Current())
    {
        m_thread = std::thread([this, limit] {
            std::unique_lock lock(m_mutex);
            if (!m_cv.wait_for(lock, limit, [this] { return m_done; }))
                m_queue->Quit(99);
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::shared_ptr<plat::ThreadQueue> m_queue;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};
