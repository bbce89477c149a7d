#pragma once
// A mapping of memory under a name, as far as the program uses one: to learn whether another
// process already holds the name (the single-process check). The name is claimed for as long
// as the handle is open, and freed by the system if the process dies.
#include <cstdint>

#include "platform/kernel/KernelObject.h"

// A handle to `size` bytes of zeroed memory; with a name, GetLastError() afterwards is
// ERROR_ALREADY_EXISTS when the name was taken (by another process, or by this one), else 0.
// Close it with CloseHandle.
HANDLE CreateFileMapping(const char* name, uint32_t size);
// The memory of a mapping handle, or nullptr.
void* MapViewOfFile(HANDLE mapping);
