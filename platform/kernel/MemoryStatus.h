#pragma once
// The machine's memory as the program reports it: load, physical and virtual memory and the
// page file, in bytes, in the Windows record's fields.
#include <cstdint>

struct MEMORYSTATUS {
    uint32_t dwLength = sizeof(MEMORYSTATUS);
    uint32_t dwMemoryLoad = 0;  // per cent of physical memory in use
    uint64_t dwTotalPhys = 0;
    uint64_t dwAvailPhys = 0;
    uint64_t dwTotalPageFile = 0;
    uint64_t dwAvailPageFile = 0;
    uint64_t dwTotalVirtual = 0;
    uint64_t dwAvailVirtual = 0;
};

// Fills the record from the kernel's counters; a field the kernel does not give stays 0.
void GlobalMemoryStatus(MEMORYSTATUS* status);
