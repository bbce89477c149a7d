#pragma once
// Where a device singleton lives (laser altimeter, weather probes, device registry): made on
// the first Get under the slot's lock, read without the lock once made. Releasing forgets the
// object but keeps the made flag, so Get hands out null for the rest of the process: a device
// released at exit is never made again by a late caller.
//
// The slot is a global of its class's source file, so its lock exists before any caller.
#include <atomic>
#include <mutex>

template <class T>
class SingletonSlot {
public:
    // The object, made by make() on the first call; null after Forget.
    template <class Make>
    T* Get(Make&& make)
    {
        if (m_made.load())
            return m_object.load();
        std::lock_guard lock(m_lock);
        if (!m_made.load()) {
            m_object = make();
            m_made = true;
        }
        return m_object.load();
    }

    // The object when it exists; never makes one.
    T* Peek() const { return m_object.load(); }

    // Forgets the object when it is the one held; true when it was.
    bool Forget(const T* object)
    {
        std::lock_guard lock(m_lock);
        if (object == nullptr || m_object.load() != object)
            return false;
        m_object = nullptr;
        return true;
    }

    // Test seam: the next Get makes a new object. The caller has dealt with the old one.
    void RearmForTest()
    {
        std::lock_guard lock(m_lock);
        m_object = nullptr;
        m_made = false;
    }

private:
    std::mutex m_lock;
    std::atomic<bool> m_made{false};
    std::atomic<T*> m_object{nullptr};
};
