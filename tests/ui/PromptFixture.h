#pragma once
// What the tests of the prompts, the confirm box and the message panel share: a drive C: of
// their own, the English texts, a document, a main window and a map view over it, a helper
// window that runs a step of the test inside a wait or a modal loop, and the pictures of a button.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/CVLMenus.h"
#include "foundation/SMsg.h"
#include "platform/kernel/WinPath.h"
#include "platform/ui/CBitmap.h"
#include "platform/ui/CDC.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/LaterSteps.h"
#include "tests/support/TempDrive.h"
#include "tests/ui/ToolkitTest.h"
#include "view/CVelmoraView.h"

class PromptFixture : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        const std::string english = SourceFile("resources/ENGLISH.MSG");
        g_MsgTable.SetSectionNames(g_MsgSectionNames);
        g_MsgTable.SetEnglishFile(english);
        g_MsgTable.SetFileName(english);
        ASSERT_TRUE(frame.MakePopup(0, 0, 640, 480));
        ASSERT_TRUE(view.CreateEx(0, nullptr, "map", viewStyle, 150, 0, 490, 480, frame.m_hWnd, 0));
        AfxSetMainWnd(&frame);
        g_pDoc = &doc;
        g_pView = &view;
        ASSERT_TRUE(later.Start());
        theApp.g_MessageBoxAnswer = -99;
        theApp.g_MessageBoxCaption.clear();
    }
    void TearDown() override
    {
        later.Stop();
        g_pView = nullptr;
        view.DestroyWindow();
        frame.DestroyWindow();
        g_MsgTable.UnloadAll();
        g_MsgTable.SetFileName("ENGLISH.MSG");
        g_MsgTable.SetEnglishFile("ENGLISH.MSG");
        ToolkitTest::TearDown();
        EXPECT_EQ(g_Menus.m_pConfirm, nullptr) << "no confirm box left with the key router";
    }

    // Runs the step the next time the thread handles its messages (inside a wait or a modal
    // loop that starts after this call).
    void Later(std::function<void()> step) { later.Post(std::move(step)); }

    // Whether the button shows that picture, pixel for pixel.
    static bool ShowsPicture(CWnd* button, CBitmap& expected)
    {
        auto shown = reinterpret_cast<HBITMAP>(button->SendMessage(BM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP a{}, b{};
        if (!shown || !expected.m_hObject || !GetObject(shown, sizeof a, &a) || !expected.GetBitmap(&b) ||
            a.bmWidth != b.bmWidth || a.bmHeight != b.bmHeight)
            return false;
        CDC dcA, dcB;
        dcA.CreateCompatibleDC(nullptr);
        dcB.CreateCompatibleDC(nullptr);
        CBitmap* oldA = dcA.SelectObject(CBitmap::FromHandle(shown));
        CBitmap* oldB = dcB.SelectObject(&expected);
        bool same = true;
        for (int y = 0; same && y < a.bmHeight; ++y)
            for (int x = 0; same && x < a.bmWidth; ++x)
                same = dcA.GetPixel(x, y) == dcB.GetPixel(x, y);
        dcA.SelectObject(oldA);
        dcB.SelectObject(oldB);
        return same;
    }

    // Made first: the document reads drive C: as it is made.
    TempDrive drive;
    // A fixture may make the view a child of the frame, as the program's splitter does.
    uint32_t viewStyle = WS_POPUP | WS_VISIBLE;
    CVelmoraDoc doc;
    RecordingWindow frame;
    CVelmoraView& view = *new CVelmoraView;  // a view deletes itself when its window goes
    LaterSteps later;
};
