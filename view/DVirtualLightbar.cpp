/*
 * Shows an on-screen lightbar as a borderless popup dialog: a spray LED, a text, a row of LEDs, a
 * text and a second spray LED. Callers drive it with SetLedIndex, SetFlash, SetWarning,
 * SetSprayState, SetPatternMark and the two text setters. Each LED change goes through SetLed,
 * which also records the colour so the getters can report what is shown. The warning flag keeps
 * Reset and the pattern blink off the centre LED. The pattern mark runs a timer that blinks every
 * other LED, and closing the window tells the main frame if it still holds this one.
 */
#include "view/DVirtualLightbar.h"

#include "app/CMainFrame.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/Resources.h"

namespace {

// Dialog units (1.5 x 1.625 pixels): the spray LED, the left text, the 31 LEDs, the right
// text and the other spray LED in one row, 489 x 39 pixels.
constexpr int kMargin = 4;
constexpr int kSprayWidth = 6;
constexpr int kTextWidth = 56;
constexpr int kLedWidth = 4;
// A pitch of 6 with a width of 4 leaves 2 units between neighbouring LEDs.
constexpr int kLedPitch = 6;
constexpr int kGap = 2;
constexpr int kHeight = 24;
// LEDs and spray LEDs run from 4 to 20 and the texts from 2 to 22, inside the 24-unit height.
constexpr int kLedTop = 4;
constexpr int kLedHeight = 16;
constexpr int kTextTop = 2;
constexpr int kTextHeight = 20;

// x runs left to right: the left text starts at 4 + 6 + 2 = 12 and the first LED at 12 + 56 + 2 =
// 70. cx then closes with the right spray LED and the margin.
plat::DialogTemplate VirtualLightbarTemplate()
{
    plat::DialogTemplate t;
    t.id = DVirtualLightbar::kTemplate;
    t.style = WS_POPUP | WS_BORDER;
    int x = kMargin;
    t.items.push_back({DVirtualLightbar::kLeftSprayId, "STATIC", "", WS_VISIBLE, x, kLedTop, kSprayWidth, kLedHeight});
    x += kSprayWidth + kGap;
    t.items.push_back(
        {DVirtualLightbar::kLeftTextId, "STATIC", "----", WS_VISIBLE | SS_CENTER, x, kTextTop, kTextWidth, kTextHeight});
    x += kTextWidth + kGap;
    for (int i = 0; i < DVirtualLightbar::kLedCount; ++i)
        t.items.push_back({DVirtualLightbar::kFirstLedId + i, "STATIC", "", WS_VISIBLE, x + i * kLedPitch, kLedTop,
                           kLedWidth, kLedHeight});
    x += DVirtualLightbar::kLedCount * kLedPitch + kGap;
    t.items.push_back(
        {DVirtualLightbar::kRightTextId, "STATIC", "----", WS_VISIBLE | SS_CENTER, x, kTextTop, kTextWidth, kTextHeight});
    x += kTextWidth + kGap;
    t.items.push_back({DVirtualLightbar::kRightSprayId, "STATIC", "", WS_VISIBLE, x, kLedTop, kSprayWidth, kLedHeight});
    t.cx = x + kSprayWidth + kMargin;
    t.cy = kHeight;
    return t;
}

const plat::DialogTemplateRegistrar s_template{VirtualLightbarTemplate()};

}  // namespace

BEGIN_MESSAGE_MAP(DVirtualLightbar, SVLDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

DVirtualLightbar::DVirtualLightbar(CWnd* parent)
    : SVLDialog(kTemplate, parent, static_cast<SVLResultCallback>(nullptr))
{
    // SW_SHOWNA shows the window without activating it. If Create fails, nothing is shown.
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNA);
}

DVirtualLightbar::~DVirtualLightbar() = default;

void DVirtualLightbar::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    for (int i = 0; i < kLedCount; ++i)
        DDX_Control(dx, kFirstLedId + i, m_leds[i]);
    DDX_Control(dx, kLeftSprayId, m_spray[0]);
    DDX_Control(dx, kRightSprayId, m_spray[1]);
    DDX_Control(dx, kLeftTextId, m_left);
    DDX_Control(dx, kRightTextId, m_right);
}

bool DVirtualLightbar::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    if (CWnd* main = AfxGetMainWnd()) {
        CRect frame;
        main->GetWindowRect(&frame);
        // Places the window at a fixed offset from the main window's top-left corner; SWP_NOSIZE
        // keeps the template's size.
        SetWindowPos(nullptr, frame.left + kOffsetX, frame.top + kOffsetY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A 30-high Arial font at weight 800 for the two texts.
    m_font.CreateFont(30, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_left.SetFont(&m_font);
    m_right.SetFont(&m_font);
    m_left.SetWindowText("----");
    m_right.SetWindowText("----");
    for (HLeds& led : m_leds)
        led.StartBlink();
    // The spray LEDs start hidden until SetSprayState shows them.
    for (HLeds& led : m_spray) {
        led.StartBlink();
        led.ShowWindow(SW_HIDE);
    }
    // Cleared before Reset, so Reset also turns the centre LED off.
    m_warning = false;
    Reset();
    return true;
}

void DVirtualLightbar::PostNcDestroy()
{
    // The frame is told only while its virtual lightbar is this dialog.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); frame && frame->GetVirtualLightbar() == this)
        frame->CloseVirtualLightbar();
    SVLDialog::PostNcDestroy();
}

// LEDs below the centre are red, the centre LED is yellow and those above it are green.
int DVirtualLightbar::ColourOf(int index)
{
    if (index < kCentreLed)
        return HLeds::kRed;
    return index == kCentreLed ? HLeds::kYellow : HLeds::kGreen;
}

void DVirtualLightbar::SetLed(int index, bool lit)
{
    // The colour is recorded so GetLedColour can report it without asking the LED.
    m_ledColour[index] = ColourOf(index);
    m_leds[index].SetLed(m_ledColour[index], lit ? 1 : 0);
}

void DVirtualLightbar::Reset()
{
    // Under a warning the centre LED is skipped, so whatever it shows stays.
    for (int i = 0; i < kLedCount; ++i)
        if (i != kCentreLed || !m_warning)
            SetLed(i, false);
}

// Lights from index up to just before the centre, or from just after the centre up to index. With
// the centre at c, index c - 3 lights c - 3 to c - 1 and index c + 2 lights c + 1 and c + 2. An
// index out of range leaves the bar cleared.
void DVirtualLightbar::SetLedIndex(int index)
{
    Reset();
    if (index >= 0 && index < kCentreLed) {
        for (int i = index; i < kCentreLed; ++i)
            SetLed(i, true);
    } else if (index == kCentreLed) {
        if (!m_warning)
            SetLed(kCentreLed, true);
    } else if (index > kCentreLed && index < kLedCount) {
        for (int i = kCentreLed + 1; i <= index; ++i)
            SetLed(i, true);
    }
}

void DVirtualLightbar::SetFlash(bool on)
{
    // Goes straight to SetLed, so it lights the centre LED even under a warning.
    SetLed(kCentreLed, on);
}

void DVirtualLightbar::SetWarning(bool on)
{
    // Only stores the flag; it takes effect at the next Reset, SetLedIndex or timer tick.
    m_warning = on;
}

void DVirtualLightbar::SetSprayState(bool on)
{
    for (HLeds& led : m_spray) {
        // Both spray LEDs stay blue; on and off only show or hide their windows.
        led.SetLed(HLeds::kBlue, 1);
        led.ShowWindow(on ? SW_SHOWNA : SW_HIDE);
    }
}

void DVirtualLightbar::SetPatternMark(bool on)
{
    if (on) {
        // A running timer is not restarted, so repeated calls keep one blink going. Turning the
        // mark off kills the timer and clears the bar.
        if (!m_patternTimer)
            m_patternTimer = SetTimer(kPatternMarkTimer, kPatternMarkMs);
        return;
    }
    if (m_patternTimer) {
        KillTimer(kPatternMarkTimer);
        m_patternTimer = 0;
    }
    Reset();
}

void DVirtualLightbar::SetLeftText(const std::string& text)
{
    m_left.SetWindowText(text);
}

void DVirtualLightbar::SetRightText(const std::string& text)
{
    m_right.SetWindowText(text);
}

void DVirtualLightbar::OnTimer(uintptr_t id)
{
    if (id != kPatternMarkTimer)
        return;
    // Alternates per tick: one tick lights every LED but a warning-held centre, and the next
    // clears them.
    const bool lit = m_blinkOn;
    m_blinkOn = !m_blinkOn;
    for (int i = 0; i < kLedCount; ++i)
        if (i != kCentreLed || !m_warning)
            SetLed(i, lit);
}

int DVirtualLightbar::GetLedLit(int index) const
{
    // An index out of range reads as 0.
    return index >= 0 && index < kLedCount ? m_leds[index].IsLit() : 0;
}

int DVirtualLightbar::GetLedColour(int index) const
{
    return index >= 0 && index < kLedCount ? m_ledColour[index] : 0;
}

bool DVirtualLightbar::IsSprayShown() const
{
    // Checks only the left spray LED; SetSprayState always shows and hides both together.
    return m_spray[0].m_hWnd && m_spray[0].IsWindowVisible();
}

std::string DVirtualLightbar::GetLeftText() const
{
    // Before the window exists the text reads as empty.
    return m_left.m_hWnd ? m_left.GetWindowText() : std::string();
}

std::string DVirtualLightbar::GetRightText() const
{
    return m_right.m_hWnd ? m_right.GetWindowText() : std::string();
}
