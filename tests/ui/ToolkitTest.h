#pragma once
// What the tests of the program's dialogs and controls share: the screen offscreen, and the
// program's global state (input mode, button scheme, document, main window, clocks) put back
// after each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinPath.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/SourceDir.h"
#include "ui/SVLButton.h"

// A file of the source tree, in Windows form.
inline std::string SourceFile(const std::string& relative)
{
    return plat::WindowsPath((SourceDir() / relative).string());
}

// The message tables read the program's English texts.
inline void UseEnglishMessages()
{
    g_MsgTable.UnloadAll();
    g_MsgTable.SetSectionNames(g_MsgSectionNames);
    g_MsgTable.SetEnglishFile(SourceFile("resources/ENGLISH.MSG"));
    g_MsgTable.SetFileName(SourceFile("resources/ENGLISH.MSG"));
}

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        m_inputMode = theApp.InputMode;
        m_night = SVLButton::SetNightMode(0);
    }
    void TearDown() override
    {
        theApp.InputMode = m_inputMode;
        SVLButton::SetNightMode(m_night);
        g_pDoc = nullptr;
        AfxSetMainWnd(nullptr);
        plat::testing::SetInputClock(nullptr);
        plat::SetTickSource(nullptr);
        plat::testing::ClearModalAnswers();
        plat::testing::Pump();
    }

private:
    int m_inputMode = 1;
    int m_night = 0;
};
