/*
 * Setup page 2 leads on to other setup screens. Each button is found in kWays, which pairs it with
 * a screen, and both touch (OnCommand) and keypad (OnKey) go through Open. The blend-profile label
 * and its two buttons are shown only when the flow controller reports the Sluicor kind; for that
 * kind OnPaint also draws a frame around the group. RefreshPage sets the flow button's text for
 * dry mode and the unit-system label.
 */
#include "app/DSetup2.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CPen.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resources.h"
#include "ui/KeypadKey.h"

namespace {

constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;

plat::DialogTemplate Template()
{
    // Only the three hint texts of the shared layout change. The rest of the layout is this page's
    // own buttons.
    plat::DialogTemplate t = SSetupPage::Layout(DSetup2::kTemplate, "Setup 2", true);
    for (plat::DialogItemTemplate& item : t.items)
        if (item.id == SVLDialog::kSetupHint)
            item.text = "More Options";
        else if (item.id == SVLDialog::kExitHint)
            item.text = "Return To Map";
        else if (item.id == SVLDialog::kBackHint)
            item.text = "Go Back";
    // The blend-profile group inside its frame (left: the label, right: the two buttons).
    t.items.push_back({DSetup2::kProfileLabel, "STATIC", "Select Profile Method", WS_VISIBLE | SS_CENTER, 8, 56, 114, 32});
    // The two profile buttons and the label start visible. OnInitDialog hides them unless the
    // controller kind is Sluicor.
    t.items.push_back({DSetup2::kSingleProfileButton, "BUTTON", "Create Single\nSU Profile", kShown, 140, 50, 150, 36});
    t.items.push_back({DSetup2::kBlendsButton, "BUTTON", "Load SU\nBlends Profile", kShown, 140, 98, 150, 36});
    // The other pages: a column on the right, a row below.
    t.items.push_back({DSetup2::kLoggingButton, "BUTTON", "LOGGING\nSETUP", kShown, 316, 26, 96, 32});
    t.items.push_back({DSetup2::kFlowButton, "BUTTON", "FLOW CTRL", kShown, 316, 64, 96, 32});
    t.items.push_back({DSetup2::kScreenButton, "BUTTON", "SCREEN", kShown, 316, 102, 96, 32});
    t.items.push_back({DSetup2::kLightBarButton, "BUTTON", "LIGHT BAR", kShown, 316, 140, 96, 32});
    t.items.push_back({DSetup2::kUnitsButton, "BUTTON", "UNITS", kShown, 8, 160, 80, 32});
    t.items.push_back({DSetup2::kUnitSystemLabel, "STATIC", "U.S.", WS_VISIBLE | SS_LEFT, 94, 170, 70, 14});
    t.items.push_back({DSetup2::kNavSystemButton, "BUTTON", "NAV SYSTEM", kShown, 170, 160, 96, 32});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

// Only WM_PAINT is added to the base's routing.
BEGIN_MESSAGE_MAP(DSetup2, SSetupPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

DSetup2::DSetup2(CWnd* parent) : SSetupPage(kTemplate, parent, kAdvancedScreen, MSG_SETUP)
{
    OpenPage(kTemplate, parent);
}

// This check is made afresh on every call, so both OnInitDialog and every paint ask the flow
// controller again.
bool DSetup2::BlendKind()
{
    return g_FlowControl.GetControllerKind() == FCK_SLUICOR;
}

void DSetup2::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // m_buttons[i] is bound to kWays[i].button, so the kWays order must match the focus table in
    // OnInitDialog.
    for (int i = 0; i < 8; ++i)
        DDX_Control(dx, kWays[i].button, m_buttons[i]);
}

bool DSetup2::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    // Focus entry n is row n-1 here, and OnKey reads kWays[n-1]. The rows must stay in the kWays
    // order.
    const SVLFocusEntry table[8] = {
        {&m_buttons[0], kLoggingButton, SMsg::Key(MSG_BUTTONS, 18040)},
        {&m_buttons[1], kFlowButton, SMsg::Key(MSG_BUTTONS, 18042)},
        {&m_buttons[2], kSingleProfileButton, SMsg::Key(MSG_BUTTONS, 18052)},
        {&m_buttons[3], kBlendsButton, SMsg::Key(MSG_BUTTONS, 18054)},
        {&m_buttons[4], kScreenButton, SMsg::Key(MSG_BUTTONS, 18044)},
        {&m_buttons[5], kLightBarButton, SMsg::Key(MSG_BUTTONS, 18046)},
        {&m_buttons[6], kUnitsButton, SMsg::Key(MSG_BUTTONS, 18048)},
        {&m_buttons[7], kNavSystemButton, SMsg::Key(MSG_BUTTONS, 18050)},
    };
    SetFocusTable(table, 8);
    SetDialogFont({kUnitSystemLabel});
    m_boldFont.CreateFont(18, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* label = GetDlgItem(kProfileLabel))
        label->SetFont(&m_boldFont);
    const bool blends = BlendKind();
    for (int id : {kSingleProfileButton, kBlendsButton, kProfileLabel})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(blends ? SW_SHOW : SW_HIDE);
    // The label's text from the template is replaced by the message table's text.
    SetDlgItemText(kProfileLabel, g_MsgTable.Get(MSG_SVLDIALOG, 20020));
    RefreshPage();
    return true;
}

void DSetup2::RefreshPage()
{
    const int kind = g_FlowControl.GetControllerKind();
    // In dry mode, a controller kind other than 0 or 1 gives the flow button another text and the
    // dialog font. Nothing on this page switches it back.
    if (g_FlowControl.CtrlMode == FCM_DRY && kind != 0 && kind != 1) {
        m_buttons[1].SetFont(&theApp.g_DialogFont);
        m_buttons[1].SetWindowText(g_MsgTable.Get(MSG_BUTTONS, 18043));
    }
    const int system = g_Units.UnitSystem;
    // Any unit system other than nautical or metric is shown as US.
    SetDlgItemText(kUnitSystemLabel, system == UNITS_NAUTICAL ? "Nautical" : system == UNITS_METRIC ? "Metric" : "US");
    Invalidate();
}

void DSetup2::OnPaint()
{
    // For a controller kind other than Sluicor, only the base paints. For Sluicor, this handler
    // paints the frame itself and the base's OnPaint is not called.
    if (!BlendKind()) {
        SSetupPage::OnPaint();
        return;
    }
    CPaintDC dc(this);
    const bool night = g_pDoc && g_pDoc->DisplayMode == 1;
    // The pen is black at night (DisplayMode 1) and light blue by day, two pixels wide.
    CPen pen(PS_SOLID, 2, night ? RGB(0, 0, 0) : RGB(127, 200, 255));
    CPen* old = dc.SelectObject(&pen);
    // The frame's nine points give eight joined segments.
    dc.MoveTo(kFrame[0]);
    for (int i = 1; i < 9; ++i)
        dc.LineTo(kFrame[i].x, kFrame[i].y);
    // The previous pen is selected back before the paint DC goes out of scope.
    dc.SelectObject(old);
}

void DSetup2::Open(int button)
{
    for (const Way& way : kWays) {
        if (way.button != button)
            continue;
        // The logging page is told that it was opened from here.
        if (button == kLoggingButton && g_pDoc)
            g_pDoc->m_loggingPageOrigin = true;
        // Only the first matching row is used. A button that is not in kWays does nothing.
        g_Menus.GoToScreen(way.screen);
        return;
    }
}

bool DSetup2::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        const int id = static_cast<int>(LOWORD(wParam));
        for (const Way& way : kWays)
            if (way.button == id) {
                Open(id);
                return true;
            }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DSetup2::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // Save or enter with focus outside 1 to 8 is still taken as used.
        if (m_focusIndex >= 1 && m_focusIndex <= 8)
            Open(kWays[m_focusIndex - 1].button);
        return 0;
    }
    // Every other key goes to the base's standard handling.
    return StandardKey(key);
}
