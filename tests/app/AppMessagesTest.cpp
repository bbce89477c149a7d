/*
 * Checks the eight application message ids: each equals RegisterWindowMessage of its name in
 * kAppMessageNames, they run consecutively in table order, and they are set before this file's own
 * globals. A second test maps ID_LOG with ON_REGISTERED_MESSAGE in a CWnd subclass and posts it by
 * name from another thread. It checks that the handler ran once with wParam 1 while the unhandled
 * ID_KILL_KP was ignored, and that SendMessage reaches the handler directly.
 */
#include "app/AppMessages.h"

#include <gtest/gtest.h>

#include "platform/ui/WinUser.h"
#include "platform/ui/testing/UiHarness.h"
#include "platform/ui/CWnd.h"

#include <thread>
#include <vector>

namespace {

// A global of this file built after the ids, as the file's other objects are.
const unsigned s_logSeenByALaterGlobal = ID_LOG;

TEST(AppMessages, EveryFileHasTheEightIdsBeforeItsOwnGlobalsAndInTableOrder)
{
    // The global was initialised from ID_LOG during static initialisation, so equal values show
    // the ids were ready before this file's globals.
    EXPECT_EQ(s_logSeenByALaterGlobal, ID_LOG);
    const unsigned ids[8] = {ID_RP_DLG, ID_RP_SWATH_DLG, ID_RP_OPS_DLG, ID_PU_DLG,
                             ID_KILL_KP, ID_LOG, ID_CPA_PTTN, ID_CELL_CNT};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(kAppMessageNames[i]);
        EXPECT_GE(ids[i], REGISTERED_MESSAGE_FIRST);
        EXPECT_EQ(ids[i], RegisterWindowMessage(kAppMessageNames[i])) << "the id any window of any file sees";
        if (i > 0) {
            EXPECT_EQ(ids[i], ids[i - 1] + 1) << "registered in the table order";
        }
    }
    EXPECT_TRUE(PerFileMessageKinds.empty());
}

class LogFrame : public CWnd {
public:
    std::vector<WPARAM> notices;

protected:
    LRESULT OnLogMessage(WPARAM wParam, LPARAM)
    {
        notices.push_back(wParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LogFrame, CWnd)
ON_REGISTERED_MESSAGE(ID_LOG, OnLogMessage)
END_MESSAGE_MAP()

TEST(AppMessages, AWindowsMapHandlesARegisteredMessagePostedFromAnyThread)
{
    ASSERT_TRUE(plat::testing::StartUi());
    LogFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    // Index 5 of the name table is ID_LOG's, as the first test checks, so registering the name on
    // another thread yields the id the map handles.
    std::thread logger([h = frame.m_hWnd] { PostMessage(h, RegisterWindowMessage(kAppMessageNames[5]), 1, 0); });
    logger.join();
    frame.PostMessage(ID_KILL_KP, 0, 0);  // nobody handles it
    ASSERT_TRUE(plat::testing::RunUntil([&] { return !frame.notices.empty(); }, 20000));
    // Drains whatever is still queued, including the unhandled ID_KILL_KP, before the notices are
    // compared.
    plat::testing::Pump();
    EXPECT_EQ(frame.notices, std::vector<WPARAM>{1});
    // SendMessage runs the handler at once and returns its 0.
    EXPECT_EQ(frame.SendMessage(ID_LOG, 2, 0), 0);
    EXPECT_EQ(frame.notices.size(), 2u);
    frame.DestroyWindow();
}

}  // namespace
