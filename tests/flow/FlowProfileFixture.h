#pragma once
// A flow controller of its own with the profile file Ornwell.ini on a temp drive C:, for the
// tests of its settings, setters and commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "flow/CFlowControl.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/support/TempDrive.h"

class FlowProfileFixture : public ::testing::Test {
protected:
    static constexpr const char* kProfile = "C:\\Corvane\\Data\\Ornwell.ini";

    TempDrive drive;
    CFlowControl flow;

    void SetUp() override
    {
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        plat::SetProfileFile(kProfile);
    }

    std::string ProfilePath() const { return drive.OnC("Corvane/Data/Ornwell.ini"); }
    void WriteProfile(const std::string& text) const { TempDrive::Write(ProfilePath(), text); }
    static std::string Stored(const char* section, const char* key)
    {
        return GetPrivateProfileString(section, key, "<none>", kProfile);
    }
};
