#pragma once
// The lock over the field model: the pattern in use, polygons, waypoints, jobs and coverage.
// The draw thread and the flight log read the model from their own threads while the pilot's
// keys rebuild it on the user-interface thread; they read only while holding this lock (or
// from a copy taken under it), and the user-interface thread frees or replaces model objects
// only while holding it. Recursive, so an operation that holds it may call another that takes
// it. Hold it briefly: never across a wait for another thread or a message loop.
#include <mutex>

std::recursive_mutex& GetModelLock();

using ModelLockGuard = std::lock_guard<std::recursive_mutex>;
