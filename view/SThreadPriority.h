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

    // The remembered priority back; the destructor restores again.
    virtual void Restore();

private:
    int m_oldPriority;
};
