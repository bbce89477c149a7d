#include "platform/kernel/MultimediaTimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
};

struct Registry {
    std::mutex lock;
    std::map<uint32_t, std::shared_ptr<Timer>> timers;
    uint32_t nextId = 1;
};

// Left alive at exit: a timer still running then must not find it destroyed.
Registry& TheRegistry()
{
    static auto* registry = new Registry;
    return *registry;
}

void Run(uint32_t id, std::shared_ptr<Timer> timer, uint32_t delayMs, LPTIMECALLBACK callback, uintptr_t user,
         bool periodic)
{
    const auto period = std::chrono::milliseconds(delayMs);
    auto next = Clock::now() + period;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(timer->lock);
            if (timer->wake.wait_until(lock, next, [&] { return timer->stop; }))
                return;
        }
        callback(id, 0, user, 0, 0);
        if (!periodic)
            break;
        next += period;
        const auto now = Clock::now();
        if (next < now)
            next = now + period;
    }
    // A fired one-shot timer is gone: whoever removes it from the registry lets its thread go.
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    auto it = registry.timers.find(id);
    if (it != registry.timers.end() && it->second == timer) {
        timer->thread.detach();
        registry.timers.erase(it);
    }
}

}  // namespace

uint32_t timeSetEvent(uint32_t delayMs, uint32_t, LPTIMECALLBACK callback, uintptr_t user, uint32_t flags)
{
    if (!callback || delayMs == 0)
        return 0;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.lock);
    uint32_t id = registry.nextId++;
    if (id == 0)
        id = registry.nextId++;
    auto timer = std::make_shared<Timer>();
    // The thread starts waiting on its own; the registry lock keeps it from finishing before
    // its entry exists.
    timer->thread = std::thread(Run, id, timer, delayMs, callback, user, (flags & TIME_PERIODIC) != 0);
    registry.timers.emplace(id, std::move(timer));
    return id;
}

uint32_t timeKillEvent(uint32_t timerId)
{
    std::shared_ptr<Timer> timer;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.lock);
        auto it = registry.timers.find(timerId);
        if (it == registry.timers.end())
            return MMSYSERR_INVALPARAM;
        timer = std::move(it->second);
        registry.timers.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(timer->lock);
        timer->stop = true;
    }
    timer->wake.notify_all();
    if (timer->thread.get_id() == std::this_thread::get_id())
        timer->thread.detach();  // killed from its own callback: it ends when the callback returns
    else
        timer->thread.join();
    return TIMERR_NOERROR;
}
