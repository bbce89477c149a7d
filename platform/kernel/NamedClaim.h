#pragma once
// A kernel object name held by this process for as long as a claim on it lives, and released
// by the system when the process ends, crash included (a Linux abstract socket name). Named
// mutexes and the "is only process" mapping stand on it. Names are scoped by user and by the
// folder that stands for drive C:, so test runs with their own drive do not meet.
#include <memory>
#include <mutex>
#include <string>

namespace plat {

class NamedClaim {
public:
    // The claim for a name: a fresh one, or the one this process already holds. alreadyExisted
    // is true when this process or another one held the name before.
    static std::shared_ptr<NamedClaim> Claim(const std::string& name, bool& alreadyExisted);

    NamedClaim(const NamedClaim&) = delete;
    NamedClaim& operator=(const NamedClaim&) = delete;
    ~NamedClaim();

    // State shared by every object of this name in this process, set by the first one.
    std::shared_ptr<void> shared;
    std::mutex sharedLock;

private:
    NamedClaim() = default;
    int m_socket = -1;
    std::string m_key;
};

// The system name a kernel object name becomes, for tests that look at it.
std::string ScopedObjectName(const std::string& name);

}  // namespace plat
