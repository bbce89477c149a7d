#pragma once
// The cockpit as the hardware keypad drives it: the main frame with its map view and panel in
// keypad input, an aircraft the test puts where it likes (standing still, with a fix), drive C:
// with the data folder, and keys sent to the map view as the keypad's key-downs, so every key
// takes the router's road. The draw thread is stopped, so the map's display mode stays as the
// keys left it. Questions are answered by keys from a later step; timed messages are recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "guidance/CWaypoints.h"
#include "guidance/SPattern.h"
#include "platform/ui/WinUser.h"
#include "tests/app/MainFrameFixture.h"
#include "app/UnitSettings.h"
#include "platform/kernel/Format.h"
#include "tests/support/LaterSteps.h"
#include "tests/support/PutAircraft.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/platform/RecordingWindow.h"
#include "ui/ConfirmBox.h"
#include "tests/support/TimedMessageSpy.h"
#include "ui/CKeyProcess.h"
#include "ui/CKeypadSup.h"
#include "ui/DConfirm.h"
#include "ui/KeypadKey.h"
#include "ui/SVLButton.h"
#include "view/CVelmoraView.h"

// The keys by their legends.
namespace keys {
constexpr int SETUP = KEY_SETUP, ZOOM = KEY_ZOOM_PAN, CLEAR = KEY_CLEAR, EXIT = KEY_EXIT, SAVE = KEY_SAVE,
              LOG = KEY_LOG, SET = KEY_SET, ABC = KEY_ABC, ENTER = KEY_ENTER, DEC = KEY_DEC;
constexpr int INFO = KEY_INFO, PATTERN = KEY_PATTERN, SWATH = KEY_SWATH, LR = KEY_LEFT_RIGHT, MARK = KEY_MARK,
              WPT = KEY_WPT, POLY = KEY_POLY, RETURN = KEY_RETURN, ROUTE = KEY_ROUTE, JOB = KEY_JOB;
}  // namespace keys

class KeypadFixture : public MainFrameFixture {
protected:
    static constexpr double kWidth = 20.0;  // metres
    static constexpr double kLat = 46.2;
    static constexpr double kLon = -119.1;

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        m_night = SVLButton::SetNightMode(0);
        ASSERT_TRUE(OpenFrame(false));
        view = g_pView;
        view->StopDrawThread();
        theApp.InputMode = INPUT_KEYPAD;
        view->SetFocus();
        gpsDrive = std::make_unique<CGpsDrive>(kLat, kLon, 120.0);
        gpsDrive->SetSpeed(0.001);
        gps = std::make_unique<SGpsSimulate>(gpsDrive.get());
        m_frameGps = theApp.g_pGps;
        theApp.g_pGps = gps.get();
        FlyTo(0.0, 0.0);
        g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
        g_Swathing.SetSwathWidth(kWidth);
        g_Swathing.ResetPattern();
        FieldEditKind = FEK_SWATH_WIDTH;
        g_KeyProcess.SetZoomMode(false);
        g_KeyProcess.ResetMode();
        ASSERT_TRUE(later.Start());
    }

    void TearDown() override
    {
        later.Stop();
        if (m_answerer.m_hWnd)
            m_answerer.DestroyWindow();
        if (CKeypadSup* router = view ? view->GetKeypadSup() : nullptr)
            router->ClosePopup();
        g_KeyProcess.SetZoomMode(false);
        g_KeyProcess.ResetMode();
        g_KeypadDlgOpen = 0;
        g_Swathing.ResetPattern();
        g_Swathing.SetSwathWidth(19.812);
        g_Waypoints.FreeAllRoutes();
        FieldEditKind = FEK_SWATH_WIDTH;
        // The flow cycle reads the fix on the flow timer's thread: the timer ends (its callback
        // with it) before the test's receiver goes. The cycle may restart it from that thread.
        if (view)
            while (view->GetFlowTimerId() != 0)
                view->DisarmFlowTimer();
        theApp.g_pGps = m_frameGps;
        SVLButton::SetNightMode(m_night);
        MainFrameFixture::TearDown();
        // Only now: a flow cycle still running took this device, and the frame's going waited
        // for it.
        gps.reset();
    }

    // The keys, one after the other, as the keypad sends them to the map view.
    void Press(std::initializer_list<int> sequence)
    {
        for (int key : sequence)
            view->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        plat::testing::Pump();
    }

    // The next question is answered by that key, sent to the map view while it waits.
    void AnswerWith(int key)
    {
        later.Post([this, key] {
            EXPECT_NE(g_Menus.m_pConfirm, nullptr) << "a question waits";
            if (g_Menus.m_pConfirm)
                questions.push_back(g_Menus.m_pConfirm->GetDlgItemText(DConfirm::kQuestion));
            view->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        });
    }

    // Questions answered in turn by these keys (in touch input: ENTER YES, RETURN MAYBE, any other
    // NO on the box's buttons), each once its box is up. A window timer looks
    // for the next box: it fires only once the queue is empty, so it never holds up the wait
    // of the box just answered.
    void AnswerInTurn(std::vector<int> answers)
    {
        m_answers.assign(answers.begin(), answers.end());
        if (!m_answerer.m_hWnd) {
            ASSERT_TRUE(m_answerer.MakePopup(0, 0, 10, 10, WS_POPUP));
            m_answerer.watched = {WM_TIMER};
            m_answerer.onMessage = [this](uint32_t message, WPARAM, LPARAM) -> LRESULT {
                if (message != WM_TIMER)
                    return -2;
                if (DConfirm* box = DConfirm::Open(); box && box->m_hWnd && !m_answers.empty()) {
                    questions.push_back(box->GetDlgItemText(DConfirm::kQuestion));
                    const int key = m_answers.front();
                    m_answers.pop_front();
                    if (theApp.InputMode == INPUT_KEYPAD)
                        view->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
                    else  // in touch input the box is answered on its buttons
                        plat::testing::Touch(plat::testing::CenterOf(
                            box->GetDlgItem(key == keys::ENTER    ? DConfirm::kYesButton
                                            : key == keys::RETURN ? DConfirm::kMaybeButton
                                                                  : DConfirm::kNoButton)
                                ->m_hWnd));
                }
                if (m_answers.empty())
                    m_answerer.KillTimer(1);
                return 0;
            };
        }
        if (!m_answers.empty())
            m_answerer.SetTimer(1, 1);
    }
    RecordingWindow m_answerer;
    std::deque<int> m_answers;

    // A point north and east of the field's corner (metres); the aircraft stands there.
    static tagLOC3 At(double northMetres, double eastMetres)
    {
        tagLOC3 p;
        p.latitude = kLat + northMetres * kPatternDegreesPerMetre;
        p.longitude = kLon + eastMetres * kPatternDegreesPerMetre / std::cos(kLat * M_PI / 180.0);
        return p;
    }
    void FlyTo(double northMetres, double eastMetres)
    {
        PutAircraft(*gpsDrive, *gps, At(northMetres, eastMetres));
        theApp.g_pGps = gps.get();
    }
    // No GPS device: no fix until the aircraft is put somewhere again.
    void LoseFix() { theApp.g_pGps = nullptr; }

    // A back-to-back pattern on a line due north from the corner: swaths lie east of it.
    void CaptureLine()
    {
        g_Swathing.ResetPattern();
        FlyTo(0.0, 0.0);
        g_Swathing.OnABKey();
        FlyTo(500.0, 0.0);
        g_Swathing.OnABKey();
    }

    static std::string Prompt(uint16_t number) { return g_MsgTable.Get(MSG_PROMPT, number); }
    std::string Status() const { return view->GetStatusMessage(); }
    CKeypadSup& Router() { return *view->GetKeypadSup(); }
    int Screen() const { return g_Menus.m_nScreen; }

    CVelmoraView* view = nullptr;
    std::unique_ptr<CGpsDrive> gpsDrive;
    std::unique_ptr<SGpsSimulate> gps;
    LaterSteps later;
    std::vector<std::string> questions;

private:
    SGps* m_frameGps = nullptr;
    int m_night = 0;
};
