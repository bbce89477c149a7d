/*
 * Exercises how the keypad router hands each key on: first to its open field-edit popup, then to
 * an open confirm box, then to the A/B-from-polygon dialog, then to the current menu page, and
 * only after that to the key table. It also checks what SWATH and POLY open and how accepted popup
 * values are applied. Each test drives keys through the fixture's Press and reads shared globals
 * such as the g_KeyProcess mode, g_Swathing, g_Menus and FieldEditKind. Every case therefore
 * closes the popup and resets menus, mode and capture state before the next case runs.
 */
#include <cmath>
#include <string>

#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/DPolyRotateAB.h"
#include "tests/ui/KeypadFixture.h"
#include "ui/DFieldEditSup.h"
#include "ui/SEditBox.h"

namespace {

using namespace keys;

class KeyRouter : public KeypadFixture {
protected:
    // The router's current popup, or null when none is open; the tests compare it with nullptr to
    // see whether a key closed it.
    DFieldEditSup* Popup() { return Router().GetPopup(); }
    std::string PopupPrompt(int line)
    {
        // Gives an empty string when no popup is open, so a prompt check after a close fails on
        // the text instead of dereferencing null.
        return Popup() ? Popup()->GetDlgItemText(line == 1 ? DFieldEditSup::kPrompt1 : DFieldEditSup::kPrompt2) : "";
    }
    // Types a value into the open popup through the router (LOG types the point) and accepts
    // it with EXIT.
    void Enter(const std::string& text)
    {
        // Digits go in as their character codes, and the decimal point is sent as the LOG key.
        for (char c : text)
            Press({c == '.' ? LOG : static_cast<int>(c)});
        Press({EXIT});
    }
};

// A menu page that keeps a record of the keys it was offered and consumes only those it is told.
class RecordingPage : public SVLDialog {
public:
    // Built on the popup's own dialog template and parented to the main window; the tests install
    // it by hand as g_Menus.m_pPage.
    explicit RecordingPage(int consumed) : SVLDialog(DFieldEditSup::kTemplate, nullptr, nullptr), m_consumed(consumed)
    {
        Create(DFieldEditSup::kTemplate, AfxGetMainWnd());
    }
    int OnKey(int key) override
    {
        offered.push_back(key);
        // Returning 0 marks the key as consumed; returning the key itself lets the router pass it
        // on to the key table.
        return key == m_consumed ? 0 : key;
    }
    // Every key the router offered, in order, including the popup's accepted code.
    std::vector<int> offered;

private:
    int m_consumed;
};

TEST_F(KeyRouter, AKeyGoesToThePopupTheConfirmBoxThePolygonDialogOrThePageBeforeTheKeyTable)
{
    // An open popup takes the digits; EXIT comes back as 131 and is applied, CLEAR as 132.
    Router().EditSwathNumber();
    // EditSwathNumber is called directly instead of through SWATH, so the edit kind that SWATH
    // would set is set here by hand.
    FieldEditKind = FEK_SWATH_NUMBER;
    // Without the popup, SET would leave the key table in KM_SET mode.
    Press({SET, ROUTE});
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << "the popup took SET and ROUTE";
    EXPECT_EQ(Popup()->GetField()->GetText(), "8") << "ROUTE is the digit 8 there";
    Press({CLEAR});
    EXPECT_EQ(Popup(), nullptr) << "CLEAR cancelled the popup";
    // A second popup, used to check the accept path after the cancel path.
    Router().EditSwathNumber();
    Press({'9', EXIT});
    EXPECT_EQ(Popup(), nullptr) << "EXIT accepted it";

    // An open confirm box comes next: ENTER answers it and goes no further.
    AnswerWith(ENTER);
    EXPECT_EQ(ShowConfirmBox("Go on?", CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0), CONFIRM_YES);
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);

    // With the A/B-from-polygon dialog up on the map, ABC and DEC reach only it; EXIT and ENTER
    // reach it and then the key table.
    ASSERT_TRUE(frame->ShowPolyRotateAB());
    // The flag marks the view as being in A/B-from-polygon mode; the router's handling of the
    // dialog's keys is tested only while it is set.
    view->m_abFromPolygon = true;
    Press({SET, ABC, DEC});
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_SET) << "ABC and DEC did not reach the key table";
    EXPECT_EQ(view->GetStepDirection(), 1);
    Press({EXIT});
    EXPECT_FALSE(frame->IsPolyRotateABOpen()) << "the dialog took EXIT";
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << "and so did the key table";
    ASSERT_TRUE(frame->ShowPolyRotateAB());
    // With the dialog reopened, the table sees SET, JOB and the digit, and ENTER completes the job
    // entry, which is why the current job becomes 7.
    Press({SET, JOB, '7', ENTER});
    EXPECT_EQ(doc->m_currentJob, 7) << "ENTER went on to the key table";
    view->m_abFromPolygon = false;
    frame->ClosePolyRotateAB();

    // Screen 23 (About) takes ENTER and EXIT only.
    ASSERT_EQ(g_Menus.GoToScreen(CKeypadSup::kAboutScreen), 0);
    // The About page ignores SET and '4', so the key table never leaves KM_NONE.
    Press({SET, '4'});
    EXPECT_EQ(Screen(), CKeypadSup::kAboutScreen);
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    Press({ENTER});
    EXPECT_EQ(Screen(), MENU_NONE);
    EXPECT_EQ(g_Menus.m_pPage, nullptr);

    // Another page's unconsumed key goes to the key table; a consumed one does not.
    auto* page = new RecordingPage(static_cast<int>(WPT));
    // Setting the screen and page directly makes the router treat this page as the one being
    // shown.
    g_Menus.m_nScreen = MENU_LIST;
    g_Menus.m_pPage = page;
    Press({SET, WPT});
    EXPECT_EQ(page->offered, (std::vector<int>{SET, WPT}));
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_SET) << "SET reached the table, WPT did not";
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();
    g_KeyProcess.ResetMode();

    // In touch input no key reaches the router.
    theApp.InputMode = INPUT_TOUCH;
    Press({SET});
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    theApp.InputMode = INPUT_KEYPAD;
}

TEST_F(KeyRouter, SwathOpensTheWidthOrNumberPopupOrTheManualPointCPage)
{
    // capture is the A/B capture state that SWATH is pressed in, and the case names say which
    // point each value means is awaited. prompt 30201 stands for the width popup and 30202 for the
    // number popup, as the check on FieldEditKind below maps them.
    const struct {
        const char* name;
        int mode;  // set before SWATH
        bool zoom;
        int capture;  // A/B capture state
        int prompt;   // 0: no popup
        int screen;
        int displayMode;  // -1: not looked at
    } cases[] = {
        {"mode 0: the swath width", KM_NONE, false, 0, 30201, MENU_NONE, -1},
        {"mode 1 (SWATH): the width too", KM_SWATH, false, 0, 30201, MENU_NONE, -1},
        {"zoom mode: display mode 2", KM_NONE, true, 0, 0, MENU_NONE, 2},
        {"SET: the swath number", KM_SET, false, 0, 30202, MENU_NONE, -1},
        {"SET while point C is awaited: the manual point C page", KM_SET, false, 3, 0, CKeypadSup::kManualCScreen, -1},
        {"SET while point R is awaited", KM_SET, false, 18, 0, CKeypadSup::kManualCScreen, -1},
        {"SET while point B is awaited: the number", KM_SET, false, 2, 30202, MENU_NONE, -1},
    };
    for (const auto& c : cases) {
        g_KeyProcess.SetZoomMode(c.zoom);
        g_Swathing.SetCaptureState(c.capture);
        g_KeyProcess.SetMode(c.mode);
        Press({SWATH});
        EXPECT_EQ(Popup() != nullptr, c.prompt != 0) << c.name;
        if (c.prompt) {
            EXPECT_EQ(PopupPrompt(1), Prompt(static_cast<uint16_t>(c.prompt))) << c.name;
            EXPECT_EQ(FieldEditKind, c.prompt == 30201 ? FEK_SWATH_WIDTH : FEK_SWATH_NUMBER) << c.name;
            EXPECT_EQ(CWnd::GetFocus(), view) << c.name << ": the map keeps the keys";
            // Focus stays on the map while the popup is disabled, so keys reach the popup only
            // through the router.
            EXPECT_FALSE(Popup()->IsWindowEnabled()) << c.name;
        }
        EXPECT_EQ(Screen(), c.screen) << c.name;
        if (c.displayMode >= 0)
            EXPECT_EQ(view->GetDisplayMode(), c.displayMode) << c.name;
        EXPECT_EQ(g_KeyProcess.GetMode(), c.prompt == 30202 ? KM_SET : KM_NONE)
            << c.name << ": the number popup leaves SET to its 131";
        // Each case undoes the popup, page, zoom, capture state and mode it may have left, so the
        // next case starts from KM_NONE.
        Router().ClosePopup();
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        g_KeyProcess.SetZoomMode(false);
        g_Swathing.SetCaptureState(0);
        g_KeyProcess.ResetMode();
    }
    // No keypad entry may be left active after every SWATH case has been undone.
    EXPECT_EQ(g_KeypadEntry.active, 0);
}

// Only a width that can be flown: 1 m and more, below the controller's 327.68 m.
TEST_F(KeyRouter, AnAcceptedWidthIsTakenWithinWhatCanBeFlownInTheCrossTrackUnit)
{
    // Saved here and restored at the end, because the cross-track unit is shared with the other
    // tests.
    const int unit = g_Units.XTrack;
    const struct {
        const char* typed;
        int unit;
        bool accepted;
        double metres;
    } cases[] = {
        {"10000", UNITS_US, false, kWidth},
        {"9999.9", UNITS_METRIC, false, kWidth},
        {"327.6", UNITS_METRIC, true, 327.6},
        {"1075", UNITS_US, true, 1075 * 0.3048},
        {"60", UNITS_US, true, 60 * 0.3048},
        {"60", UNITS_NAUTICAL, true, 60 * 0.3048},
        {"25.5", UNITS_METRIC, true, 25.5},
        {"0", UNITS_METRIC, false, kWidth},
        {"", UNITS_US, true, kWidth},
    };
    for (const auto& c : cases) {
        // The width is reset before each case, so a refused or empty entry is seen as an unchanged
        // kWidth.
        g_Swathing.SetSwathWidth(kWidth);
        g_Units.XTrack = c.unit;
        Press({SWATH});
        // Any unit other than metric shows the range in feet; nautical uses the same 0.3048
        // conversion as US.
        EXPECT_EQ(PopupPrompt(2), c.unit == UNITS_METRIC ? "1 - 327.6 Meters" : "3.3 - 1075 Feet") << c.typed;
        Enter(c.typed);
        EXPECT_EQ(Popup() == nullptr, c.accepted) << c.typed << ": a refused width leaves the popup open";
        EXPECT_NEAR(g_Swathing.GetSwathWidth(), c.metres, 1e-9) << c.typed;
        EXPECT_EQ(FieldEditAccepted, c.accepted ? 1 : 0) << c.typed;
        // Closes the popup that a refused value left open.
        Router().ClosePopup();
    }
    g_Units.XTrack = unit;
}

TEST_F(KeyRouter, AnAcceptedSwathNumberFliesThatSwathOrTheOneUnderTheAircraft)
{
    const struct {
        const char* name;
        const char* typed;
        bool fix;
        bool accepted;
        int swath;  // the manual swath number after it (from 3 before)
    } cases[] = {
        {"1000 is taken", "1000", true, true, 999},
        {"1001 is refused", "1001", true, false, 3},
        {"0 is refused", "0", true, false, 3},
        {"0.5 flies swath 0", "0.5", true, true, 0},
        {"nothing typed flies the swath under the aircraft", "", true, true, 5},
        {"without a fix nothing is flown, and the popup still closes", "", false, true, 3},
    };
    for (const auto& c : cases) {
        // GoToSwath(4) leaves the manual swath number at 3, one below it; by the same rule a typed
        // 1000 becomes 999.
        CaptureLine();
        g_Swathing.GoToSwath(4);
        ASSERT_EQ(g_Swathing.GetManualSwathNumber(), 3);
        // The aircraft sits 5.2 widths across the line, so an empty entry flies swath 5, the one
        // under it.
        FlyTo(250.0, 5.2 * kWidth);
        if (!c.fix)
            LoseFix();
        Press({SET, SWATH});
        ASSERT_NE(Popup(), nullptr) << c.name;
        // The number popup types digits only: the point is typed into its field directly.
        if (std::string(c.typed).find('.') != std::string::npos) {
            Popup()->SetText(c.typed);
            Press({EXIT});
        } else
            Enter(c.typed);
        EXPECT_EQ(Popup() == nullptr, c.accepted) << c.name;
        EXPECT_EQ(g_Swathing.GetManualSwathNumber(), c.swath) << c.name;
        // Whether the entry was accepted or refused, the SET mode that opened the number popup has
        // ended.
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << c.name;
        Router().ClosePopup();
    }
}

TEST_F(KeyRouter, AnAcceptedBufferRateClosesTheRecordedBoundaryWithItsBuffer)
{
    const int volume = g_Units.Volume;
    CJob* job = doc->GetJob();
    const struct {
        const char* typed;
        int unit;
        bool closed;
    } cases[] = {
        {"999.99", UNITS_METRIC, true},
        {"1000", UNITS_METRIC, false},
        {"999.99", UNITS_US, true},
        {"", UNITS_METRIC, false},  // no rate typed: the boundary stays open, as after CLEAR
    };
    doc->SetPolygonBufferEnabled(true);
    // The recorded boundary closes into a polygon that takes this id, as the check on GetId
    // expects.
    doc->m_polygonNumberId = 7;
    for (const auto& c : cases) {
        g_Units.Volume = c.unit;
        // Each case starts from an empty job holding the same three recorded boundary points.
        job->Reset();
        for (const auto& p : {At(0, 0), At(0, 100), At(100, 100)})
            job->AddBoundaryPoint(p.latitude, p.longitude);
        Press({POLY});
        EXPECT_EQ(FieldEditKind, FEK_BUFFER_RATE) << "POLY with polygon buffers on";
        // POLY only sets the edit kind to the buffer rate; the decimal popup is opened here with
        // the 0 - 999.99 range, so Enter has a field to type into.
        ASSERT_NE(Router().OpenPopup(DFieldEditSup::kDecimal, "rate", "0 - 999.99"), nullptr);
        Enter(c.typed);
        // The polygon is null when the boundary stayed open.
        const SPolygon* polygon = job->GetPolygons().empty() ? nullptr : job->GetPolygons().front().get();
        EXPECT_EQ(polygon != nullptr, c.closed) << c.typed;
        if (c.closed) {
            EXPECT_EQ(Popup(), nullptr) << c.typed;
            EXPECT_EQ(polygon->GetId(), 7);
            EXPECT_EQ(polygon->GetBufferKind(), PBK_OTF);
            double rate = g_FlowControl.FromDisplayQuantity(999.99);
            // For US volume units the expected stored value is the converted display quantity
            // divided by 0.40468564224.
            if (c.unit == UNITS_US)
                rate /= 0.40468564224;
            EXPECT_NEAR(polygon->GetBufferValue(), rate, 1e-9) << c.typed;
            EXPECT_EQ(job->GetBoundaryPointCount(), 0) << "the recorder is emptied";
        } else if (*c.typed == '\0') {
            EXPECT_EQ(Popup(), nullptr) << "an empty entry closes the popup";
            EXPECT_EQ(job->GetBoundaryPointCount(), 3);
        } else {
            ASSERT_NE(Popup(), nullptr) << c.typed << ": a larger rate leaves the popup open";
            EXPECT_EQ(Popup()->GetField()->GetText(), "") << "and empty";
            EXPECT_EQ(job->GetBoundaryPointCount(), 3);
        }
        Router().ClosePopup();
    }
    g_Units.Volume = volume;
    doc->SetPolygonBufferEnabled(false);
    job->Reset();
}

TEST_F(KeyRouter, APageThatOpenedThePopupSeesTheAcceptedValueFirst)
{
    const struct {
        const char* name;
        int consumed;
        // The swath width after the page has been offered the accepted code.
        double width;  // after the 131
    } cases[] = {
        {"the page consumes it", DFieldEditSup::kAccepted, kWidth},
        {"what the page leaves is applied as a swath width", 0, 30 * 0.3048},
    };
    const int unit = g_Units.XTrack;
    g_Units.XTrack = UNITS_US;
    for (const auto& c : cases) {
        g_Swathing.SetSwathWidth(kWidth);
        auto* page = new RecordingPage(c.consumed);
        g_Menus.m_nScreen = MENU_SETUP1;
        g_Menus.m_pPage = page;
        Router().EditSwathWidth();
        // Set by hand because EditSwathWidth is called directly, so the accepted value is applied
        // as a width.
        FieldEditKind = FEK_SWATH_WIDTH;
        // 30 is typed in US feet, so a page that does not consume the code leaves a width of 30 ×
        // 0.3048 = 9.144 m.
        Enter("30");
        ASSERT_FALSE(page->offered.empty()) << c.name;
        // The accepted code is the last key the page sees, offered to it before anything is
        // applied.
        EXPECT_EQ(page->offered.back(), DFieldEditSup::kAccepted) << c.name;
        EXPECT_NEAR(g_Swathing.GetSwathWidth(), c.width, 1e-9) << c.name;
        Router().ClosePopup();
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
    g_Units.XTrack = unit;
}

TEST_F(KeyRouter, TheRouterClosesItsPopupWhenItGoesAndForgetsOneWhoseWindowWent)
{
    // A separate router from the fixture's, so deleting it does not disturb Router().
    auto* router = CKeypadSup::Create();
    router->EditTotalFields();
    DFieldEditSup* popup = router->GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetDlgItemText(DFieldEditSup::kPrompt2), "1 - 1000");
    const HWND window = popup->m_hWnd;
    delete router;
    // Pumping lets the window's destruction finish before IsWindow is asked.
    plat::testing::Pump();
    EXPECT_FALSE(::IsWindow(window)) << "the popup closed with its router";

    Router().EditSwathWidth();
    // The popup's window is destroyed behind the router's back.
    Popup()->DestroyWindow();
    plat::testing::Pump();
    EXPECT_EQ(Popup(), nullptr) << "a popup whose window went is not touched again";
    // EXIT must go on to the key table instead of into the vanished popup.
    Press({EXIT});
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
}

}  // namespace
