#pragma once
// The processes running on the machine, by id and name, as the system's process table lists
// them (on Linux the kernel's short command name, at most 15 characters).
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct ProcessEntry {
    uint32_t id = 0;
    std::string name;
};

// A snapshot; processes that end while it is taken are left out.
std::vector<ProcessEntry> ListProcesses();

}  // namespace plat
