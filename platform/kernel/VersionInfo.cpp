/*
 * Keeps a map from each module's resolved native path to a serialised version block.
 * RegisterVersionBlock fills the map at load time, and the Windows-style calls read it. A queried
 * Windows path goes through NativePath and realpath, so different spellings of one file reach the
 * same key. VerQueryValue checks the magic line and the string-table prefix, then walks the
 * zero-ended key and value pairs.
 */
#include "platform/kernel/VersionInfo.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/kernel/WinError.h"
#include "platform/kernel/WinPath.h"

namespace {

constexpr const char* kKeys[] = {"ProductName", "ProductVersion", "FileVersion",
                                 "CompanyName", "LegalCopyright", "Comments"};
constexpr const char* kStringTable = "\\StringFileInfo\\040904B0\\";
constexpr const char* kMagic = "VELMORA-VERSION-BLOCK";

std::mutex g_lock;
std::map<std::string, std::string>& Blocks()
{
    static auto* blocks = new std::map<std::string, std::string>;
    return *blocks;
}

// Resolves links and relative parts. It is empty when the file does not exist, which the callers
// treat as no block.
std::string RealPath(const std::string& native)
{
    char resolved[PATH_MAX];
    return realpath(native.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The block: a magic line, then key and value pairs, each ended by a zero byte.
std::string Serialise(const plat::VersionStrings& s)
{
    const char* values[] = {s.productName, s.productVersion, s.fileVersion,
                            s.companyName, s.legalCopyright, s.comments};
    std::string block = kMagic;
    block += '\0';
    // A null value becomes an empty string, so all six pairs are present in every block.
    for (int k = 0; k < 6; ++k) {
        block += kKeys[k];
        block += '\0';
        block += values[k] ? values[k] : "";
        block += '\0';
    }
    return block;
}

bool FindBlock(const std::string& path, std::string& block)
{
    const std::string native = plat::NativePath(path);
    const std::string real = native.empty() ? std::string() : RealPath(native);
    std::lock_guard<std::mutex> lock(g_lock);
    auto found = Blocks().find(real);
    // An empty path, an unresolvable path or an unregistered file each set
    // ERROR_RESOURCE_TYPE_NOT_FOUND and return false.
    if (real.empty() || found == Blocks().end())
        return plat::Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    block = found->second;
    return true;
}

}  // namespace

namespace plat {

void RegisterVersionBlock(const void* addressInModule, bool isProgram, const VersionStrings& strings)
{
    std::string module;
    // The program itself is found through /proc/self/exe; a library is found through the file
    // dladdr reports for an address inside it.
    if (isProgram) {
        module = RealPath("/proc/self/exe");
    } else {
        Dl_info info{};
        if (dladdr(addressInModule, &info) && info.dli_fname)
            module = RealPath(info.dli_fname);
    }
    if (module.empty())
        return;
    std::lock_guard<std::mutex> lock(g_lock);
    // A later registration for the same file replaces the earlier block.
    Blocks()[module] = Serialise(strings);
}

}  // namespace plat

uint32_t GetFileVersionInfoSize(const std::string& path)
{
    std::string block;
    return FindBlock(path, block) ? static_cast<uint32_t>(block.size()) : 0;
}

bool GetFileVersionInfo(const std::string& path, std::string& block)
{
    return FindBlock(path, block);
}

bool VerQueryValue(const std::string& block, const std::string& subBlock, std::string& value)
{
    const std::string prefix = kStringTable;
    // The text must be longer than the prefix, so the prefix alone is refused. The prefix and the
    // key are both compared without regard to case; e.g. the prefix followed by productversion
    // finds the ProductVersion value.
    if (block.compare(0, std::string(kMagic).size() + 1, std::string(kMagic) + '\0') != 0 ||
        subBlock.size() <= prefix.size() || !plat::EqualNoCase(subBlock.substr(0, prefix.size()), prefix))
        return false;
    const std::string key = subBlock.substr(prefix.size());
    size_t pos = std::string(kMagic).size() + 1;
    // Each pair is read as a key end and a value end. A tail without its zero byte ends the scan
    // with false.
    while (pos < block.size()) {
        const size_t keyEnd = block.find('\0', pos);
        if (keyEnd == std::string::npos)
            break;
        const size_t valueEnd = block.find('\0', keyEnd + 1);
        if (valueEnd == std::string::npos)
            break;
        if (plat::EqualNoCase(block.substr(pos, keyEnd - pos), key)) {
            value = block.substr(keyEnd + 1, valueEnd - keyEnd - 1);
            return true;
        }
        pos = valueEnd + 1;
    }
    return false;
}
