#pragma once
// Files and folders by Windows path text, with the Win32 results the program relies on:
// attributes (INVALID when missing), copy, move, delete (a read-only file is refused), folders,
// free space, and listings with Windows wildcards. Failures return false (or INVALID_...) with
// the last error set.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/kernel/KernelObject.h"
#include "platform/kernel/SysTime.h"

constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// READONLY when the owner may not write, DIRECTORY, HIDDEN for dot names, ARCHIVE for files,
// SYSTEM for what is neither a file nor a folder (pipes, sockets, devices).
uint32_t GetFileAttributes(const std::string& path);
// Only READONLY has an effect: set, nobody may write; clear, the owner may.
bool SetFileAttributes(const std::string& path, uint32_t attributes);

// Copies contents, the read-only attribute and the last-write time. The copy is written beside
// the target and renamed over it, so a failure leaves an existing target whole. A read-only
// target is refused (ERROR_ACCESS_DENIED); with failIfExists an existing one gives
// ERROR_FILE_EXISTS.
bool CopyFile(const std::string& existing, const std::string& newFile, bool failIfExists);
// Renames a file or folder; an existing target gives ERROR_ALREADY_EXISTS. A file moves across
// file systems by copy and delete. A change of case alone is a rename. A folder that holds the
// current directory stays (ERROR_SHARING_VIOLATION).
bool MoveFile(const std::string& existing, const std::string& newFile);
constexpr uint32_t MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr uint32_t MOVEFILE_WRITE_THROUGH = 0x8;
// MoveFile, except that with MOVEFILE_REPLACE_EXISTING an existing file is replaced in one step
// (a reader sees the old file or the new one, never none); a folder or a read-only file as
// target is refused (ERROR_ACCESS_DENIED). MOVEFILE_WRITE_THROUGH returns once the move is on
// the disk.
bool MoveFileEx(const std::string& existing, const std::string& newFile, uint32_t flags);
bool DeleteFile(const std::string& path);
// Creates one folder; its parent must exist.
bool CreateDirectory(const std::string& path);
// Removes an empty folder that is not the current directory.
bool RemoveDirectory(const std::string& path);

bool GetDiskFreeSpaceEx(const std::string& path, uint64_t* freeBytesToCaller, uint64_t* totalBytes,
                        uint64_t* totalFreeBytes);

struct WIN32_FIND_DATA {
    uint32_t dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    uint32_t nFileSizeHigh = 0;
    uint32_t nFileSizeLow = 0;
    std::string cFileName;
};

// Lists the entries of a folder matching the last component of the pattern, in the order of
// their names without regard to case. As on Windows, a folder other than a drive root also
// lists "." and ".." when the pattern takes them. INVALID_HANDLE_VALUE (ERROR_FILE_NOT_FOUND,
// or ERROR_PATH_NOT_FOUND for a missing folder) when nothing matches.
HANDLE FindFirstFile(const std::string& pattern, WIN32_FIND_DATA* data);
// False with ERROR_NO_MORE_FILES after the last entry.
bool FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
bool FindClose(HANDLE find);

namespace plat {

// Reads a whole file (by Windows path) into bytes.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// Replaces a file's contents by way of a temporary beside it, synced and renamed over the old
// one, so a failure or a power cut leaves either the old or the new file whole. The file keeps
// its permissions; a read-only file is refused (ERROR_ACCESS_DENIED). The folder must exist.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
// Removes the temporaries that a rewrite killed before its rename left in a folder (by Windows
// path): those of processes that no longer run. The number removed.
int RemoveLeftoverTemporaries(const std::string& folder);

// Test seam: the free bytes reported for a path; nullopt makes the query fail.
using FreeSpaceSource = std::function<std::optional<uint64_t>(const std::string& windowsPath)>;
void SetFreeSpaceSource(FreeSpaceSource source);

}  // namespace plat
