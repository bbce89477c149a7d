/*
 * Lists running processes by reading /proc: each directory whose name is all digits is a process
 * id, paired with the first line of its comm file. If /proc cannot be read, the error code makes
 * the loop yield an empty list instead of throwing.
 */
#include "platform/kernel/ProcessList.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace plat {

std::vector<ProcessEntry> ListProcesses()
{
    std::vector<ProcessEntry> processes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string id = entry.path().filename().string();
        // Skips entries that are not processes, such as "self", so strtoul only ever sees digits.
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (!std::getline(comm, name))
            continue;  // gone meanwhile
        processes.push_back({static_cast<uint32_t>(std::strtoul(id.c_str(), nullptr, 10)), name});
    }
    return processes;
}

}  // namespace plat
