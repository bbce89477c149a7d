#pragma once
// Memory mapped under a name, shared by every process that maps it: the position server's ring
// and receiver status, and the single-process check, which only asks whether the name is
// taken. The name is held while its creator's handle is open, and freed by the system if the
// creator dies; a view stays usable after the handle it came from is closed.
#include <cstddef>
#include <cstdint>

#include "platform/kernel/KernelObject.h"

constexpr uint32_t FILE_MAP_WRITE = 0x0002;
constexpr uint32_t FILE_MAP_READ = 0x0004;
constexpr uint32_t FILE_MAP_ALL_ACCESS = 0x000F001F;

// A handle to `size` bytes of zeroed memory; with a name, GetLastError() afterwards is
// ERROR_ALREADY_EXISTS when the name was taken (by another process, or by this one), and the
// handle then reaches the memory made first, else 0. Close it with CloseHandle.
HANDLE CreateFileMapping(const char* name, uint32_t size);
// The mapping another process (or this one) made under `name`; null with ERROR_FILE_NOT_FOUND
// when there is none. Access is not checked: the objects are the user's own.
HANDLE OpenFileMapping(uint32_t access, bool inheritHandle, const char* name);
// The whole memory of a mapping handle, or nullptr.
void* MapViewOfFile(HANDLE mapping);
// `bytes` from `offset` (0 bytes: to the end); nullptr with ERROR_ACCESS_DENIED when the range
// does not fit inside the mapping.
void* MapViewOfFile(HANDLE mapping, uint32_t access, uint32_t offsetHigh, uint32_t offsetLow, size_t bytes);
// Ends a view that MapViewOfFile gave.
bool UnmapViewOfFile(const void* view);
