#pragma once
// The version block each deliverable carries (product and file version, company, copyright,
// comments), compiled in from the project's version and found by the module's file path, as
// the Windows version resource is.
#include <cstdint>
#include <string>

namespace plat {

struct VersionStrings {
    const char* productName;
    const char* productVersion;
    const char* fileVersion;
    const char* companyName;
    const char* legalCopyright;
    const char* comments;
};

// Called at load time by the generated source of each deliverable (cmake:
// velmora_add_version_block); the address lies in that module.
void RegisterVersionBlock(const void* addressInModule, bool isProgram, const VersionStrings& strings);

}  // namespace plat

// The size of the block of the module at a Windows path; 0 (ERROR_RESOURCE_TYPE_NOT_FOUND)
// when it has none.
uint32_t GetFileVersionInfoSize(const std::string& path);
bool GetFileVersionInfo(const std::string& path, std::string& block);
// Looks up "\StringFileInfo\040904B0\<key>" (U.S. English, Unicode) in a block; false when the
// block has no such value.
bool VerQueryValue(const std::string& block, const std::string& subBlock, std::string& value);
