/*
 * Builds and runs the message panel. A registered dialog template supplies a centred static text
 * and a hidden progress bar. The constructor creates the window and shows it without activating
 * it, and OnInitDialog measures the font and hands the focus back to the owner. Each text change
 * goes through SetText to ShowCentred, which puts line breaks above the text so that its lines sit
 * mid-height in the text area; ShowProgress and FitToText both lay out through Resize, which
 * re-centres the text. OnPaint and OnCtlColor read the same brush and text colour, so the colour
 * setters only store the colour and invalidate.
 */
#include "ui/SMsgBox.h"

#include <algorithm>

#include "platform/ui/CDC.h"
#include "platform/ui/WinUser.h"

namespace {

// The panel's own font, and the line height until the font is measured.
constexpr int kFontHeight = 24;
// Pixels between the panel's edge, the text and the bar.
constexpr int kMargin = 10;
// FitToText leaves this much round the text.
constexpr int kFitMargin = 30;

// The panel's layout in dialog units, with the text above the bar. The bar has no WS_VISIBLE, so
// it stays hidden until ShowProgress shows it.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = SMsgBox::kTemplate;
    t.style = WS_POPUP | WS_BORDER | DS_CENTER;
    t.cx = 200;
    t.cy = 100;
    t.items = {
        {SMsgBox::kText, "STATIC", "", WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 6, 6, 188, 70},
        {SMsgBox::kProgress, "msctls_progress32", "", 0, 6, 82, 188, 10},
    };
    return t;
}

// As a static object, the template is registered under kTemplate before any panel's Create looks
// for it.
const plat::DialogTemplateRegistrar s_template{Template()};

// The text without the line breaks it begins with.
std::string WithoutLeadingBreaks(const std::string& text)
{
    // Only leading CR and LF are dropped. A text made only of breaks becomes empty, and LineCount
    // still counts that as one line.
    const size_t start = text.find_first_not_of("\r\n");
    return start == std::string::npos ? std::string() : text.substr(start);
}

int LineCount(const std::string& text)
{
    // Lines are counted by '\n' alone, so "A\r\nB" is two lines and an empty text is one.
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Characters, not bytes: a degree sign is one.
size_t CharacterCount(const std::string& text)
{
    // Counts each byte whose top two bits are not 10, that is each UTF-8 single or lead byte, so a
    // two-byte character counts once.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The longest run of characters between control characters; the first of equal length wins.
std::string LongestLine(const std::string& text)
{
    std::string longest, run;
    auto endRun = [&] {
        // The test is strictly greater, so an earlier run of equal length is kept.
        if (CharacterCount(run) > CharacterCount(longest))
            longest = run;
        run.clear();
    };
    for (char c : text) {
        // Any byte under 0x20 ends a run, so CR, LF and tab all split lines. The last run is
        // closed after the loop.
        if (static_cast<unsigned char>(c) < 0x20)
            endRun();
        else
            run += c;
    }
    endRun();
    return longest;
}

}  // namespace

BEGIN_MESSAGE_MAP(SMsgBox, CDialog)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

SMsgBox::SMsgBox(const std::string& text, COLORREF textColour, COLORREF bkColour, CWnd* parent, CFont* font)
    : m_owner(parent ? parent : AfxGetMainWnd()), m_bkColour(bkColour), m_textColour(textColour), m_font(font)
{
    // The brush exists before Create, so painting and control colouring during creation already
    // find it.
    m_bkBrush.CreateSolidBrush(m_bkColour);
    // Shown without being activated: activation would take the focus, and with it the keypad,
    // from the owner that OnInitDialog has just given it to.
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNA);
    // SetText comes after Create because ShowCentred needs the text control's window and the line
    // height measured in OnInitDialog. If Create failed, the text is only stored.
    SetText(text);
}

SMsgBox::SMsgBox(CWnd* parent) : SMsgBox("<Your message here>", RGB(0, 0, 0), RGB(192, 192, 192), parent, nullptr) {}

SMsgBox::~SMsgBox()
{
    // While the object is whole: its controls go with the window.
    DestroyWindow();
}

void SMsgBox::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Attaches the template's text and bar to their members. ShowCentred, SetProgress and the
    // layout code test these members' windows.
    DDX_Control(dx, kText, m_textStatic);
    DDX_Control(dx, kProgress, m_progress);
}

bool SMsgBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The line height starts at the font size, so a failed metrics query still leaves a usable
    // value.
    m_lineHeight = kFontHeight;
    if (!m_font) {
        m_ownFont.CreateFont(m_lineHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        m_font = &m_ownFont;
    }
    // A memory DC compatible with the screen measures the font, giving the distance between lines
    // as tmHeight plus tmExternalLeading. The old font is selected back before the DC goes.
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CFont* old = screen.SelectObject(m_font);
    TEXTMETRIC tm{};
    if (screen.GetTextMetrics(&tm))
        m_lineHeight = tm.tmHeight + tm.tmExternalLeading;
    screen.SelectObject(old);

    m_textStatic.SetFont(m_font);
    CRect area;
    m_textStatic.GetClientRect(&area);
    // The text area's client size, which ShowCentred divides by the line height. For example, a
    // 70-pixel height with 27-pixel lines gives 2 visible lines.
    m_textAreaWidth = area.Width();
    m_textAreaHeight = area.Height();
    m_progress.SetRange(0, 100);
    if (m_owner && m_owner->m_hWnd)
        m_owner->SetFocus();
    UpdateData(false);
    return false;  // the focus stays with the owner
}

void SMsgBox::OnCancel()
{
    DestroyWindow();
}

void SMsgBox::SetText(const std::string& text)
{
    m_text = text;
    ShowCentred();
}

void SMsgBox::ShowCentred()
{
    if (!m_textStatic.m_hWnd)
        return;
    // Example: a 2-line text in an area of 6 visible lines gets (6 - 2) / 2 = 2 breaks above it,
    // while a text taller than the area gets none. Leading breaks in the text are not counted but
    // are still shown.
    const int lines = LineCount(WithoutLeadingBreaks(m_text));
    // A zero line height gives no visible lines and so no padding.
    const int visible = m_lineHeight > 0 ? m_textAreaHeight / m_lineHeight : 0;
    const int blanks = std::max(0, (visible - lines) / 2);
    std::string shown;
    for (int i = 0; i < blanks; ++i)
        shown += "\r\n";
    m_textStatic.SetWindowText(shown + m_text);
}

COLORREF SMsgBox::SetBkColour(COLORREF colour)
{
    const COLORREF previous = m_bkColour;
    m_bkColour = colour;
    // The brush is rebuilt because a solid brush keeps the colour it was made with, and OnCtlColor
    // also hands this brush to the controls.
    m_bkBrush.DeleteObject();
    m_bkBrush.CreateSolidBrush(m_bkColour);
    if (m_hWnd)
        Invalidate();
    return previous;
}

COLORREF SMsgBox::SetTextColour(COLORREF colour)
{
    const COLORREF previous = m_textColour;
    m_textColour = colour;
    if (m_hWnd)
        Invalidate();
    return previous;
}

void SMsgBox::ShowProgress(bool show)
{
    // The flag is stored even without a window, because Resize and FitToText read it later.
    m_progressShown = show;
    if (!m_hWnd)
        return;
    m_progress.ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE);
    CRect window;
    GetWindowRect(&window);
    // Resizing to the current window size reruns the layout, so the text area shrinks or grows by
    // the bar's height.
    Resize(window.Width(), window.Height());
}

void SMsgBox::SetProgress(int percent)
{
    if (m_progress.m_hWnd)
        m_progress.SetPos(percent);
}

void SMsgBox::FitToText()
{
    if (!m_hWnd)
        return;
    const std::string text = WithoutLeadingBreaks(m_text);
    m_longestLine = LongestLine(text);
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CFont* old = screen.SelectObject(m_font);
    // The width comes from the line with the most characters. The height is that line's height
    // times the number of lines.
    const CSize extent = screen.GetTextExtent(m_longestLine);
    screen.SelectObject(old);
    int height = extent.cy * LineCount(text);
    if (m_progressShown) {
        CRect bar;
        m_progress.GetWindowRect(&bar);
        height += bar.Height() + kMargin;
    }
    // SetWindowPos sizes the whole window, so the border takes its share of the margin.
    Resize(extent.cx + kFitMargin, height + kFitMargin);
    RedrawWindow();
}

void SMsgBox::Resize(int cx, int cy)
{
    // When there is no window or SetWindowPos fails, nothing is laid out. The position, Z order
    // and activation are never changed.
    if (!m_hWnd || !SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        return;
    CRect client;
    GetClientRect(&client);
    const int width = std::max(0, client.Width() - 2 * kMargin);
    int bottom = client.Height() - kMargin;
    if (m_progressShown) {
        CRect bar;
        m_progress.GetWindowRect(&bar);
        // The bar keeps its height and sits kMargin above the bottom, and the text ends where the
        // bar begins. Example: a 200-pixel client with a 20-pixel bar puts the bar at 170 and the
        // text from 10 to 170, 160 pixels high.
        const int top = client.Height() - bar.Height() - kMargin;
        m_progress.MoveWindow(kMargin, top, width, bar.Height());
        bottom = top;
    }
    m_textStatic.MoveWindow(kMargin, kMargin, width, std::max(0, bottom - kMargin));
    CRect area;
    m_textStatic.GetClientRect(&area);
    // The text area is measured again so that ShowCentred pads for the new height.
    m_textAreaWidth = area.Width();
    m_textAreaHeight = area.Height();
    ShowCentred();
}

void SMsgBox::OnPaint()
{
    {
        // The paint DC is scoped so that painting ends before the child controls are redrawn over
        // the filled background.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillRect(&client, &m_bkBrush);
    }
    m_textStatic.RedrawWindow();
    if (m_progressShown)
        m_progress.RedrawWindow();
}

HBRUSH SMsgBox::OnCtlColor(CDC* dc, CWnd* wnd, uint32_t ctlColor)
{
    // The base handler runs, but its brush is not used: the panel's controls get the panel's text
    // colour on a transparent background over the panel's brush.
    CDialog::OnCtlColor(dc, wnd, ctlColor);
    dc->SetTextColor(m_textColour);
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(m_bkBrush.m_hObject);
}
