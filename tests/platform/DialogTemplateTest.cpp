/*
 * Tests a dialog built from a registered template given in dialog units. The pure conversion of
 * units to pixels is checked first. The template is then turned into a live window with placed
 * controls, data exchange and a message map, and its drawn pixels and saved screenshots are
 * checked. The last test checks how numbers are parsed from controls. Each test starts the UI
 * harness in SetUp and drains pending messages in TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/CButton.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CStatic.h"
#include "platform/ui/testing/UiHarness.h"

namespace {

constexpr unsigned kSwathPage = 9100;
constexpr int kLabel = 1001;
constexpr int kValue = 1002;
constexpr int kSet = 1003;

// Positions and sizes are in dialog units. Only the three buttons carry WS_TABSTOP, so the "Set"
// button is the first tab stop.
plat::DialogTemplate SwathPage()
{
    plat::DialogTemplate t;
    t.id = kSwathPage;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
    t.x = 20;
    t.y = 20;
    t.cx = 200;
    t.cy = 120;
    t.caption = "Swath Setup";
    t.items = {
        {kLabel, "STATIC", "Swath width", WS_VISIBLE | SS_LEFT, 10, 10, 80, 12},
        {kValue, "STATIC", "18.3 m", WS_VISIBLE | SS_CENTER, 100, 10, 90, 12},
        {kSet, "BUTTON", "Set\nWidth", WS_VISIBLE | WS_TABSTOP | BS_MULTILINE, 10, 40, 80, 30},
        {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 96, 50, 16},
        {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 110, 96, 50, 16},
    };
    return t;
}

// Built during static initialisation, before any test runs, so Create(kSwathPage) can find the
// template by its id.
const plat::DialogTemplateRegistrar s_page{SwathPage()};

class DialogTemplates : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat::testing::StartUi()); }
    void TearDown() override { plat::testing::Pump(); }
};

class SwathDialog : public CDialog {
public:
    SwathDialog() = default;
    CButton setButton;
    // Differs from the template's "18.3 m", so the tests can tell whether the data exchange wrote
    // the member into the control.
    std::string value = "20.1 m";
    int clicks = 0;
    int width = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        // Binds the member to the existing control rather than creating a new one; the test
        // compares the two window handles.
        DDX_Control(dx, kSet, setButton);
        DDX_Text(dx, kValue, value);
    }
    void OnSet() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SwathDialog, CDialog)
ON_BN_CLICKED(kSet, OnSet)
END_MESSAGE_MAP()

CRect InDialog(CWnd& dlg, int id)
{
    // Converts the control's screen rectangle to the dialog's client coordinates so it can be
    // compared with the template's converted numbers.
    CRect r;
    dlg.GetDlgItem(id)->GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    return r;
}

TEST_F(DialogTemplates, DialogUnitsBecomePixelsWithBaseUnitsSixByThirteen)
{
    struct Case {
        int dlu, x, y;
    };
    // The horizontal base unit of 6 gives dlu*6/4 and the vertical one of 13 gives dlu*13/8, with
    // halves rounded up. For example, 281 gives 421.5 -> 422 across and 456.6 -> 457 down, and 12
    // gives 19.5 -> 20 down.
    const Case cases[] = {{0, 0, 0}, {4, 6, 7}, {8, 12, 13}, {10, 15, 16}, {12, 18, 20}, {420, 630, 683}, {281, 422, 457}};
    for (const Case& c : cases) {
        EXPECT_EQ(plat::DialogUnitsToPixelsX(c.dlu), c.x) << c.dlu;
        EXPECT_EQ(plat::DialogUnitsToPixelsY(c.dlu), c.y) << c.dlu;
    }
}

TEST_F(DialogTemplates, ControlsStandWhereTheTemplatePutsThemAndTheScreenShowsThem)
{
    SwathDialog dlg;
    ASSERT_TRUE(dlg.Create(kSwathPage));
    CRect client;
    dlg.GetClientRect(&client);
    // The 200x120-unit template gives 200*6/4 = 300 and 120*13/8 = 195.
    EXPECT_EQ(client, CRect(0, 0, 300, 195));
    // Each edge is converted on its own. The label at (10,10) with size 80x12 has a right edge at
    // 90 units -> 135 and a bottom edge at 22 units -> 35.75 -> 36.
    EXPECT_EQ(InDialog(dlg, kLabel), CRect(15, 16, 135, 36));
    EXPECT_EQ(InDialog(dlg, kValue), CRect(150, 16, 285, 36));
    EXPECT_EQ(InDialog(dlg, kSet), CRect(15, 65, 135, 114));
    EXPECT_EQ(InDialog(dlg, IDOK), CRect(60, 156, 135, 182));
    EXPECT_EQ(InDialog(dlg, IDCANCEL), CRect(165, 156, 240, 182));
    EXPECT_EQ(dlg.GetDlgItem(kValue)->GetWindowText(), "20.1 m") << "the data exchange of OnInitDialog";
    EXPECT_EQ(dlg.setButton.m_hWnd, dlg.GetDlgItem(kSet)->m_hWnd) << "the member took over the control";
    // The statics carry no WS_TABSTOP, so the "Set" button, the first item that does, gets the
    // focus.
    EXPECT_EQ(GetFocus(), dlg.GetDlgItem(kSet)->m_hWnd) << "the first tab stop has the focus";

    std::string dir = plat::testing::OutputDir();
    ASSERT_TRUE(plat::testing::SaveScreen(dir + "/template_dialog_screen.png"));
    ASSERT_TRUE(plat::testing::SaveWindow(dlg.m_hWnd, dir + "/template_dialog.png"));
    EXPECT_GT(std::filesystem::file_size(dir + "/template_dialog.png"), 100u);

    // Read the pixels back: face colour between the controls, ink in the label, a raised frame.
    CClientDC dc(&dlg);
    EXPECT_EQ(dc.GetPixel(5, 5), GetSysColor(COLOR_BTNFACE));
    int ink = 0;
    for (int y = 16; y < 36; ++y)
        for (int x = 15; x < 135; ++x)
            ink += dc.GetPixel(x, y) != GetSysColor(COLOR_BTNFACE);
    EXPECT_GT(ink, 30) << "the label's text";
    // The bounds mean the label has some text but not more than half of its 20x120 area is ink.
    EXPECT_LT(ink, 20 * 120 / 2);
    EXPECT_EQ(dc.GetPixel(15, 65), GetSysColor(COLOR_3DLIGHT)) << "the button's raised edge";
    // The opposite corner of the button, (135-1, 114-1), is its bottom-right pixel.
    EXPECT_EQ(dc.GetPixel(134, 113), GetSysColor(COLOR_3DDKSHADOW));

    // A click on the button reaches the dialog's map; the data exchange reads the value back.
    plat::testing::Click(plat::testing::CenterOf(dlg.setButton.m_hWnd));
    plat::testing::Pump();
    EXPECT_EQ(dlg.clicks, 1);
    dlg.SetDlgItemText(kValue, "21.0 m");
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.value, "21.0 m");
    dlg.DestroyWindow();
}

TEST_F(DialogTemplates, NumbersFromControlsMustParse)
{
    SwathDialog dlg;
    ASSERT_TRUE(dlg.Create(kSwathPage));
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // " -7 " shows surrounding spaces are accepted. "99999999999" does not fit an int, so it must
    // fail like the other bad text.
    const Case cases[] = {{"42", true, 42}, {" -7 ", true, -7}, {"", false, 0}, {"12a", false, 0}, {"99999999999", false, 0}};
    for (const Case& c : cases) {
        dlg.SetDlgItemText(kValue, c.text);
        CDataExchange dx(&dlg, true);
        int v = 0;
        DDX_Text(&dx, kValue, v);
        // m_bFail is set when the text does not parse. The value is only compared on success.
        EXPECT_EQ(!dx.m_bFail, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
    dlg.SetDlgItemText(kValue, "2.5");
    CDataExchange dx(&dlg, true);
    double d = 0;
    DDX_Text(&dx, kValue, d);
    EXPECT_FALSE(dx.m_bFail);
    EXPECT_DOUBLE_EQ(d, 2.5);
    dlg.DestroyWindow();
}

}  // namespace
