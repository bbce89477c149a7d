#pragma once
// Drive C: in a temporary folder with the data folder and the profile file in it, as the
// program lays them out; removed again with the object.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/WinPath.h"

class BenchDrive {
public:
    BenchDrive()
    {
        m_base = std::filesystem::temp_directory_path().string() + "/velmora-bench-XXXXXX";
        if (!mkdtemp(m_base.data()))
            std::abort();
        std::filesystem::create_directories(m_base + "/C/Corvane/Data");
        plat::SetDriveRoot('C', m_base + "/C");
        plat::SetProfileFile("C:\\Corvane\\Data\\Ornwell.ini");
    }
    ~BenchDrive()
    {
        plat::SetProfileFile("");
        std::filesystem::remove_all(m_base);
    }
    BenchDrive(const BenchDrive&) = delete;
    BenchDrive& operator=(const BenchDrive&) = delete;

private:
    std::string m_base;
};
