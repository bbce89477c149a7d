#pragma once
// The shell's file operation: copy, move, delete and rename of files and whole folder trees,
// with wildcard sources, as the program's file helpers call it. There is no shell window here:
// what the Windows shell would ask (replace a file? create the folder? delete a read-only
// file?) is answered yes, and an error is the result code, never a message box.
#include <cstdint>

constexpr uint32_t FO_MOVE = 1;
constexpr uint32_t FO_COPY = 2;
constexpr uint32_t FO_DELETE = 3;
constexpr uint32_t FO_RENAME = 4;

constexpr uint16_t FOF_SILENT = 0x4;
constexpr uint16_t FOF_NOCONFIRMATION = 0x10;
constexpr uint16_t FOF_ALLOWUNDO = 0x40;
// With a wildcard source, take only the files it matches, not the folders.
constexpr uint16_t FOF_FILESONLY = 0x80;
constexpr uint16_t FOF_NOCONFIRMMKDIR = 0x200;
constexpr uint16_t FOF_NOERRORUI = 0x400;

struct SHFILEOPSTRUCT {
    void* hwnd = nullptr;
    uint32_t wFunc = 0;
    // Lists of Windows paths, each ended by a zero, the list by a second zero.
    const char* pFrom = nullptr;
    const char* pTo = nullptr;
    uint16_t fFlags = 0;
    bool fAnyOperationsAborted = false;
    void* hNameMappings = nullptr;
    const char* lpszProgressTitle = nullptr;
};

// 0 on success; otherwise the Win32 error that stopped it (also the last error). A copy or move
// into its own subtree is refused with ERROR_INVALID_PARAMETER.
int SHFileOperation(SHFILEOPSTRUCT* operation);
