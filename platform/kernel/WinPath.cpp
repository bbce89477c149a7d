#include "platform/kernel/WinPath.h"

#include <cstdlib>
#include <mutex>

namespace plat {

namespace {

struct DriveConfig {
    std::mutex lock;
    bool loaded = false;
    std::string c;
    std::string d;
    bool requireMountedD = true;
};

DriveConfig& Config()
{
    static DriveConfig* config = new DriveConfig;
    return *config;
}

std::string TrimSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void LoadLocked(DriveConfig& config)
{
    if (config.loaded)
        return;
    config.loaded = true;
    if (const char* c = std::getenv("VELMORA_DRIVE_C"); c && *c) {
        config.c = TrimSlash(c);
    } else {
        std::string base;
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
            base = xdg;
        else if (const char* home = std::getenv("HOME"); home && *home)
            base = std::string(home) + "/.local/share";
        else
            base = "/tmp";
        config.c = TrimSlash(base + "/velmora/C");
    }
    if (const char* d = std::getenv("VELMORA_DRIVE_D"); d && *d)
        config.d = TrimSlash(d);
}

}  // namespace

std::string DriveRoot(char drive)
{
    DriveConfig& config = Config();
    std::lock_guard<std::mutex> lock(config.lock);
    LoadLocked(config);
    switch (drive) {
    case 'C':
    case 'c': return config.c;
    case 'D':
    case 'd': return config.d;
    case 'Z':
    case 'z': return "/";
    default: return {};
    }
}

void SetDriveRoot(char drive, const std::string& nativeRoot)
{
    DriveConfig& config = Config();
    std::lock_guard<std::mutex> lock(config.lock);
    LoadLocked(config);
    if (drive == 'C' || drive == 'c')
        config.c = nativeRoot.empty() ? std::string() : TrimSlash(nativeRoot);
    else if (drive == 'D' || drive == 'd')
        config.d = nativeRoot.empty() ? std::string() : TrimSlash(nativeRoot);
}

void SetRequireMountedD(bool required)
{
    DriveConfig& config = Config();
    std::lock_guard<std::mutex> lock(config.lock);
    config.requireMountedD = required;
}

}  // namespace plat
