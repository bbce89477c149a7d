// Settings files are edited by hand and copied from sticks: any bytes must read, list and take
// a write without a crash, and a write must keep the file readable. The flow controller's
// settings, its response curve among them, read from any such file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/CFlowControl.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/WinPath.h"
#include "tests/fuzz/MemoryDrive.h"

namespace {

// Every section a look-up lists, with its entries and each key's value.
std::vector<std::string> WhatALookUpSees(const std::string& file)
{
    std::vector<std::string> seen;
    for (const std::string& section : GetPrivateProfileSectionNames(file)) {
        seen.push_back("[" + section + "]");
        for (const std::string& key : GetPrivateProfileKeyNames(section.c_str(), file))
            seen.push_back(key + "=" + GetPrivateProfileString(section.c_str(), key.c_str(), "", file));
        for (const std::string& entry : GetPrivateProfileSection(section.c_str(), file))
            seen.push_back(entry);
    }
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzing::MemoryDrive("profile-fuzz");
    {
        std::ofstream out(folder + "/f.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string file = "C:\\f.ini";
    // Every key's value read (the integer read reads the text), and one of each section into a
    // short buffer.
    for (const std::string& section : GetPrivateProfileSectionNames(file)) {
        const std::vector<std::string> keys = GetPrivateProfileKeyNames(section.c_str(), file);
        for (const std::string& key : keys)
            (void)GetPrivateProfileInt(section.c_str(), key.c_str(), 0, file);
        if (!keys.empty())
            (void)GetPrivateProfileString(section.c_str(), keys.front().c_str(), "", file, 16);
        (void)GetPrivateProfileSection(section.c_str(), file, 64);
    }
    plat::SetProfileFile(file);
    g_FlowControl.LoadSaveSettings(0);
    for (const ResponseCurvePoint& p : g_FlowControl.GetResponseCurve())
        if (!(p.x >= 0.0 && p.x < 1001.0 && p.y > 0.0 && p.y <= 1.0))
            std::abort();
    if (!WritePrivateProfileString("Fuzz", "Key", "Value", file))
        std::abort();
    if (GetPrivateProfileString("Fuzz", "Key", "", file) != "Value")
        std::abort();
    // Written without its damage, the file reads whole, here and as a file read afresh, reads
    // as it read before (a look-up never saw the damage), and has nothing more to drop.
    const std::vector<std::string> seen = WhatALookUpSees(file);
    if (!plat::WriteProfileKeys(file, {}, plat::ProfileDamage::Dropped) || !plat::IsProfileWhole(file) ||
        GetPrivateProfileString("Fuzz", "Key", "", file) != "Value" || WhatALookUpSees(file) != seen)
        std::abort();
    std::filesystem::copy_file(folder + "/f.ini", folder + "/g.ini", std::filesystem::copy_options::overwrite_existing);
    if (!plat::IsProfileWhole("C:\\g.ini"))
        std::abort();
    const uint64_t rewrites = plat::ProfileRewrites();
    if (!plat::WriteProfileKeys(file, {}, plat::ProfileDamage::Dropped) || plat::ProfileRewrites() != rewrites)
        std::abort();
    WritePrivateProfileString("Fuzz", nullptr, nullptr, file);
    // The file is emptied, and with it what the settings functions keep of it: an input leaves
    // no memory behind, so no input looks like a leak to the fuzzer (which would run it again).
    for (const char* name : {"f.ini", "g.ini"}) {
        std::ofstream(folder + "/" + name, std::ios::binary | std::ios::trunc).close();
        if (!GetPrivateProfileSectionNames(std::string("C:\\") + name).empty())
            std::abort();
    }
    return 0;
}
