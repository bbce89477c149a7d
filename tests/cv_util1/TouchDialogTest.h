#pragma once
// What the tests of the touch-screen dialogs share: the screen offscreen, drive C: in a temp
// folder, a host application whose profile file is "C:\Corvane\Data\Host.ini", a finger, and
// the script that answers the dialogs as they open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/Finger.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TempDrive.h"

class TouchDialogTest : public ::testing::Test {
protected:
    static constexpr const char* kProfile = "C:\\Corvane\\Data\\Host.ini";

    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        host.m_pszProfileName = kProfile;
    }
    void TearDown() override
    {
        plat::testing::ClearModalAnswers();
        plat::testing::Pump();
    }

    std::string Stored(const char* section, const char* key) const
    {
        return GetPrivateProfileString(section, key, "", kProfile);
    }
    bool IsStored(const char* section, const char* key) const
    {
        return GetPrivateProfileString(section, key, "<none>", kProfile) != "<none>";
    }

    void Tap(CWnd& dialog, int id) { finger.Tap(dialog, id); }
    void DoubleTap(CWnd& dialog, int id) { finger.DoubleTap(dialog, id); }
    void TapLine(CWnd& dialog, int listId, int index) { finger.TapLine(dialog, listId, index); }
    static std::vector<std::string> Lines(CWnd& dialog, int listId) { return Finger::Lines(dialog, listId); }
    static int Selection(CWnd& dialog, int listId) { return Finger::Selection(dialog, listId); }

    TempDrive drive;
    CWinApp host{"Host"};
    Finger finger;
    ModalScript script;
};
