#pragma once
// A scoped raise of the calling thread's priority: the per-fix update runs above the rest of the
// user-interface thread's work so the fix is published and the lightbar updated first.
class SThreadPriority {
public:
    // Remembers the calling thread's priority and raises it to `priority`.
    explicit SThreadPriority(int priority);
    SThreadPriority(const SThreadPriority&) = delete;
    SThreadPriority& operator=(const SThreadPriority&) = delete;
    virtual ~SThreadPriority();

    // Another priority for the calling thread; the priority it had before. What Restore puts
    // back stays the one remembered at construction.
    virtual int SetPriority(int priority);
    // The remembered priority back; the destructor restores again.
    virtual void Restore();

private:
    int m_oldPriority;
};
