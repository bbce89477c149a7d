/*
 * Tests that LoadSaveApplicationSection reads the profile's [Application] keys into theApp,
 * falling back to defaults when keys or the file are missing, and writes them back without
 * touching other keys or sections. Argument 1 reads and 0 writes, as each test uses it. The
 * fixture saves the section's fields, language, INI version, desktop-test flag and profile path in
 * SetUp, points the profile at C:\Ornwell.ini, and restores everything in TearDown, because theApp
 * is global and shared by every test. Take and Put move the six section fields between theApp and
 * Values, so one equality check compares a whole section.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CVelmoraApp.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/support/TempDrive.h"

namespace {

// The members of the section, to set, read back and put back.
struct Values {
    int diff;
    int userInput;
    int com4;
    int lbType;
    int lbDim;
    int lbDimOvr;
    bool operator==(const Values&) const = default;
};

Values Take()
{
    // The field order must match Values' members, because the defaulted operator== compares member
    // by member.
    return {theApp.m_differentialSource, theApp.InputMode, theApp.m_auxPortDevice, theApp.LB_Type, theApp.LB_DIM,
            theApp.LB_DIM_OVR};
}

void Put(const Values& v)
{
    theApp.m_differentialSource = v.diff;
    theApp.InputMode = v.userInput;
    theApp.m_auxPortDevice = v.com4;
    theApp.LB_Type = v.lbType;
    theApp.LB_DIM = v.lbDim;
    theApp.LB_DIM_OVR = static_cast<uint8_t>(v.lbDimOvr);
}

class ApplicationSection : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = Take();
        m_savedLanguage = theApp.m_language;
        m_savedIniVersion = theApp.m_iniVersion;
        m_savedDesktopTest = theApp.m_desktopTest;
        m_savedProfile = plat::ProfileFile();
        // Tests write the file through drive.OnC("Ornwell.ini") and read it back through this
        // path, so both must name the same file.
        plat::SetProfileFile("C:\\Ornwell.ini");
    }
    void TearDown() override
    {
        Put(m_saved);
        theApp.m_language = m_savedLanguage;
        theApp.m_iniVersion = m_savedIniVersion;
        theApp.m_desktopTest = m_savedDesktopTest;
        plat::SetProfileFile(m_savedProfile);
    }

    TempDrive drive;

private:
    Values m_saved{};
    std::string m_savedLanguage;
    int m_savedIniVersion = 0;
    uint8_t m_savedDesktopTest = 0;
    std::string m_savedProfile;
};

TEST_F(ApplicationSection, ReadsItsKeysOrTheirDefaults)
{
    struct Case {
        const char* name;
        std::string file;
        Values expected;
    };
    const Case cases[] = {
        {"every key",
         "[Application]\r\nDiff=0\r\nUserInput=0\r\nCOM4=2\r\nLB_Type=1\r\nLB_DIM=30\r\nLB_DIM_OVR=1\r\n",
         {0, 0, 2, 1, 30, 1}},
        {"no section", "[SwathDoc]\r\nDiff=0\r\n", {1, 1, 0, 0, 0, 0}},
        {"no file", "", {1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Removing the file first keeps one case's file out of the next, and the "no file" case
        // depends on the file being absent.
        std::filesystem::remove(drive.OnC("Ornwell.ini"));
        if (!c.file.empty())
            TempDrive::Write(drive.OnC("Ornwell.ini"), c.file);
        // With every field set to 7, a key the read skipped would stay 7 rather than take its
        // default, for example Diff and UserInput defaulting to 1.
        Put({7, 7, 7, 7, 7, 7});
        theApp.LoadSaveApplicationSection(1);
        EXPECT_EQ(Take(), c.expected) << c.name;
    }
}

TEST_F(ApplicationSection, WritesItsKeysAndKeepsTheOthers)
{
    TempDrive::Write(drive.OnC("Ornwell.ini"), "[Application]\r\nStartup Note=kept\r\nCOM4=4\r\n[Units]\r\nArea Unit=2\r\n");
    const Values written{0, 1, 1, 1, 25, 1};
    Put(written);
    theApp.LoadSaveApplicationSection(0);
    const std::string file = plat::ProfileFile();
    // Keys the section does not own, and the whole [Units] section, survive the write, while
    // COM4=4 is overwritten with 1.
    EXPECT_EQ(GetPrivateProfileString("Application", "Startup Note", "", file), "kept");
    EXPECT_EQ(GetPrivateProfileString("Units", "Area Unit", "", file), "2");
    EXPECT_EQ(GetPrivateProfileString("Application", "COM4", "", file), "1");
    EXPECT_EQ(GetPrivateProfileString("Application", "LB_DIM", "", file), "25");

    // The values written must read back unchanged.
    Put({7, 7, 7, 7, 7, 7});
    theApp.LoadSaveApplicationSection(1);
    EXPECT_EQ(Take(), written);
}

TEST_F(ApplicationSection, IsWrittenAsVersionFourWhateverWasRead)
{
    TempDrive::Write(drive.OnC("Ornwell.ini"),
                     "[Application]\r\nINI_Version=2\r\nApp_Version=1.0.0\r\nLanguage=Deutsch\r\nDesktopTest=1\r\n");
    theApp.LoadSaveApplicationSection(1);
    EXPECT_EQ(theApp.m_iniVersion, 2);
    EXPECT_EQ(theApp.m_language, "Deutsch");
    EXPECT_EQ(theApp.m_desktopTest, 1);

    // The write stamps INI_Version 4 but leaves the INI version read into theApp at 2.
    theApp.LoadSaveApplicationSection(0);
    const std::string file = plat::ProfileFile();
    EXPECT_EQ(GetPrivateProfileString("Application", "INI_Version", "", file), "4");
    EXPECT_EQ(GetPrivateProfileString("Application", "App_Version", "", file), theApp.GetTitleText(0));
    EXPECT_EQ(GetPrivateProfileString("Application", "Language", "", file), "Deutsch");
    EXPECT_EQ(GetPrivateProfileString("Application", "DesktopTest", "", file), "1");
    EXPECT_EQ(theApp.m_iniVersion, 2) << "the version read stays in force";

    // The keys in the table's order, in a file that had none of them.
    std::filesystem::remove(drive.OnC("Ornwell.ini"));
    // Writing with no file present creates every key, and their order is checked.
    theApp.LoadSaveApplicationSection(0);
    EXPECT_EQ(GetPrivateProfileKeyNames("Application", file),
              (std::vector<std::string>{"INI_Version", "App_Version", "Language", "DesktopTest", "Diff", "UserInput",
                                        "COM4", "LB_Type", "LB_DIM", "LB_DIM_OVR"}));
}

}  // namespace
