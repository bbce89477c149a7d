#pragma once
// A fuzz target's drive C: in memory: a folder of its own on a tmpfs, so that the files each
// input is written to, synced and renamed never touch a disk and a run takes thousands of inputs
// a second. It is made in the temporary folder a runner names (scripts/fuzz names one of its run,
// on a tmpfs, and removes it however the run ends), else on /dev/shm when that is a tmpfs. The
// folder goes when the process ends.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kernel/WinPath.h"

namespace fuzzing {

inline std::string& MemoryFolder()
{
    static std::string folder;
    return folder;
}

inline void RemoveMemoryFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(MemoryFolder(), ec);
}

// Makes the folder (once) and sets drive C: to it; returns its native path.
inline const std::string& MemoryDrive(const char* name)
{
    if (MemoryFolder().empty()) {
        constexpr long kTmpfsMagic = 0x01021994;
        struct statfs fs{};
        const char* named = std::getenv("TMPDIR");
        const std::string parent = !(named && *named) && statfs("/dev/shm", &fs) == 0 && fs.f_type == kTmpfsMagic
                                       ? "/dev/shm"
                                       : std::filesystem::temp_directory_path().string();
        std::string base = parent + "/velmora-" + name + "-XXXXXX";
        if (!mkdtemp(base.data()))
            std::abort();
        MemoryFolder() = base;
        std::atexit(&RemoveMemoryFolder);
        plat::SetDriveRoot('C', base);
    }
    return MemoryFolder();
}

}  // namespace fuzzing
