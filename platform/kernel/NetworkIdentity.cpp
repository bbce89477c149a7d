#include "platform/kernel/NetworkIdentity.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace plat {

namespace {

// The interface type of a loopback device.
constexpr int kLoopbackType = 772;

std::string FirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool IsLoopback(const std::filesystem::path& device)
{
    if (device.filename() == "lo")
        return true;
    const std::string type = FirstLine(device / "type");
    return !type.empty() && std::atoi(type.c_str()) == kLoopbackType;
}

// Virtual devices without hardware show an address of zeros, which tells no unit apart.
bool IsUsableAddress(const std::string& address)
{
    return address.find_first_not_of("0:") != std::string::npos;
}

}  // namespace

std::string ReadHardwareAddress(const std::string& netFolder)
{
    std::error_code error;
    std::vector<std::filesystem::path> devices;
    for (std::filesystem::directory_iterator it(netFolder, error), end; !error && it != end; it.increment(error))
        devices.push_back(it->path());
    // The folder's own order changes between boots; the name order does not.
    std::sort(devices.begin(), devices.end());
    for (const auto& device : devices)
        if (!IsLoopback(device))
            if (std::string address = FirstLine(device / "address"); IsUsableAddress(address))
                return address;
    return {};
}

}  // namespace plat
