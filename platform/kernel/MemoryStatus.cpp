/*
 * Fills the Windows memory record from Linux's sysinfo counters and the process's address-space
 * limit. The sysinfo fields stay 0 when sysinfo fails.
 */
#include "platform/kernel/MemoryStatus.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    if (!status)
        return;
    *status = MEMORYSTATUS{};
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        // sysinfo counts in units of mem_unit bytes; a unit of 0 is taken as 1.
        const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        status->dwTotalPhys = static_cast<uint64_t>(info.totalram) * unit;
        status->dwAvailPhys = static_cast<uint64_t>(info.freeram + info.bufferram) * unit;
        status->dwTotalPageFile = static_cast<uint64_t>(info.totalswap) * unit;
        status->dwAvailPageFile = static_cast<uint64_t>(info.freeswap) * unit;
        // The load is the share that is not available, rounded up. For example, 8 GiB in all with
        // 3 GiB available gives 100 - 37 = 63.
        if (status->dwTotalPhys > 0)
            status->dwMemoryLoad =
                static_cast<uint32_t>(100 - status->dwAvailPhys * 100 / status->dwTotalPhys);
    }
    struct rlimit limit {};
    // The address space a process may use: its limit, else the 47-bit user space.
    const uint64_t space = (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
                               ? static_cast<uint64_t>(limit.rlim_cur)
                               : (uint64_t{1} << 47);
    // Total and available are both given the same figure.
    status->dwTotalVirtual = space;
    status->dwAvailVirtual = space;
}
