#include "platform/kernel/serial/ComPortTable.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace plat {

namespace {

// Where a retired device's ports lead: a path that never exists, naming the device.
constexpr const char* kRetired = "/nonexistent/velmora-retired";

std::mutex g_mutex;
// Held shared by each port from the look-up of its device to the end of its open; a retirement
// takes it alone.
std::shared_mutex g_opening;
std::map<int, std::string>& Table()
{
    static std::map<int, std::string> table;
    return table;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

int ComPortNumber(std::string_view name)
{
    if (name.starts_with("\\\\.\\"))
        name.remove_prefix(4);
    if (!StartsWithNoCase(name, "COM"))
        return 0;
    name.remove_prefix(3);
    if (name.empty() || name.size() > 3 || name[0] == '0')
        return 0;
    int n = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n <= kMaxComPort ? n : 0;
}

std::string ComDevicePath(int port)
{
    if (port < 1 || port > kMaxComPort)
        return {};
    {
        std::lock_guard lock(g_mutex);
        const auto it = Table().find(port);
        if (it != Table().end())
            return it->second;
    }
    const std::string variable = "VELMORA_COM" + std::to_string(port);
    if (const char* path = std::getenv(variable.c_str()); path && *path)
        return path;
    return "/dev/ttyS" + std::to_string(port - 1);
}

int OpenComDevice(int port, const std::function<int(const std::string& devicePath)>& open)
{
    std::shared_lock opening(g_opening);
    return open(ComDevicePath(port));
}

void SetComDevice(int port, std::string path)
{
    std::lock_guard lock(g_mutex);
    if (path.empty())
        Table().erase(port);
    else
        Table()[port] = std::move(path);
}

void RetireComDevice(const std::string& path)
{
    // An open that looked the device up before this ends first: the device is still there for
    // it, and goes away under it only after, as a pulled adapter does.
    std::unique_lock opening(g_opening);
    std::lock_guard lock(g_mutex);
    for (auto& [port, device] : Table())
        if (device == path)
            device = kRetired + path;
}

void ReleaseComDevice(int port, const std::string& path)
{
    std::lock_guard lock(g_mutex);
    const auto it = Table().find(port);
    if (it != Table().end() && (it->second == path || it->second == kRetired + path))
        Table().erase(it);
}

}  // namespace plat
