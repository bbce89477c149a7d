/*
 * Builds the panel's dialog template in code and drives the panel. OnUpdate pulls the time, the
 * navigation target, the bearing and distance, the swath texts, the heading and the button texts
 * from the document, the swathing controller and the map view into string members. FillControls
 * then copies those members into the controls through DoDataExchange, but only when a window
 * exists. Setters called from other code write the same members, so their values survive until the
 * window appears. The zoom keypad covers the information lines; ShowKeypadSet shows one key set
 * and hides the lines, or the reverse, and each key command acts on g_pView and then shows the
 * keypad again.
 */
#include "view/CInfoView.h"

#include <cmath>
#include <iterator>

#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "foundation/STime.h"
#include "guidance/CSwathing.h"
#include "guidance/DResetArea.h"
#include "guidance/PatternType.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/CRect.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Resources.h"
#include "ui/CKeyProcess.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

IMPLEMENT_DYNCREATE(CInfoView, CFormView)

CInfoView* g_pInfoView = nullptr;

namespace {

// The zoom keys: control, picture, the display mode a number key picks (0 for the others), and
// whether it belongs to the night set.
struct ZoomKey {
    // Command id of the button, which is also its control id in the template.
    int id;
    const char* picture;
    // OnNumberKey passes this to SetMapDisplayMode; 0 marks zoom and exit keys, which that handler
    // skips.
    int number;
    // ShowKeypadSet shows a key only when this flag matches the chosen set.
    bool night;
};
// Entries 0 to 11 are the day set and 12 to 23 the night set, in the same order. InfoTemplate
// places entry i and entry i+12 at the same spot, and m_keyPictures follows this index order.
constexpr ZoomKey kKeys[24] = {
    {1257, "1U", 1, false}, {1258, "2U", 2, false}, {1259, "3U", 3, false},     {1260, "4U", 4, false},
    {1261, "5U", 5, false}, {1262, "6U", 6, false}, {1263, "7U", 7, false},     {1264, "8U", 8, false},
    {1265, "9U", 9, false}, {1256, "ZOOMINU", 0, false}, {1255, "ZOOMOUTU", 0, false}, {1131, "EXIT", 0, false},
    {1272, "1D", 1, true},  {1273, "2D", 2, true},  {1274, "3D", 3, true},      {1275, "4D", 4, true},
    {1276, "5D", 5, true},  {1277, "6D", 6, true},  {1278, "7D", 7, true},      {1279, "8D", 8, true},
    {1280, "9D", 9, true},  {1330, "ZOOMIND", 0, true}, {1331, "ZOOMOUTD", 0, true}, {1328, "EXITD", 0, true},
};

// Template 232, in dialog units (1.5 x 1.625 pixels): the 150-pixel pane beside the map. The
// zoom keys lie over the information lines, three to a row: 1 2 3, 4 5 6, 7 8 9, then zoom in,
// zoom out and EXIT; each key is the size of its picture.
plat::DialogTemplate InfoTemplate()
{
    plat::DialogTemplate t;
    t.id = CInfoView::kTemplate;
    t.style = WS_CHILD;
    t.cx = 100;
    t.cy = 270;
    t.fontFace = "Arial";
    // Appends one control to the template. Items keep the order in which they are added.
    auto add = [&t](int id, const char* cls, const char* text, uint32_t style, int x, int y, int cx, int cy) {
        t.items.push_back({id, cls, text, style, x, y, cx, cy});
    };
    const uint32_t visible = WS_VISIBLE;
    add(CInfoView::kDate, "STATIC", "Edit 1", visible | SS_CENTER, 2, 2, 96, 11);
    add(CInfoView::kTime, "STATIC", "Edit 5", visible | SS_CENTER, 2, 13, 96, 11);
    // This text is only a placeholder; DoDataExchange overwrites it with GetInfoText's seven
    // lines.
    add(CInfoView::kInfoLines, "STATIC", "Info Display\n2\n3\n4\n5\n6\n7\n8", visible | SS_LEFT, 2, 26, 96, 96);
    // Key i goes to column i%3 and row i/3. For example, i = 10 (zoom out) gives x = 4 + 31 = 35
    // and y = 26 + 3*24 = 98. The day and night keys of a pair overlap exactly, and neither has
    // WS_VISIBLE, so both stay hidden until ShowKeypadSet runs.
    for (int i = 0; i < 12; ++i) {
        const int x = 4 + (i % 3) * 31;
        const int y = 26 + (i / 3) * 24;
        add(kKeys[i].id, "BUTTON", kKeys[i].picture, BS_BITMAP, x, y, 29, 23);
        add(kKeys[i + 12].id, "BUTTON", kKeys[i + 12].picture, BS_BITMAP, x, y, 29, 23);
    }
    // The two empty buttons carry no style flags, so they start hidden. ShowKeypadSet hides them
    // again and their command does nothing.
    add(CInfoView::kEmpty1, "BUTTON", "", 0, 4, 122, 10, 4);
    add(CInfoView::kEmpty2, "BUTTON", "", 0, 16, 122, 10, 4);
    const struct {
        int caption;
        const char* text;
        int value;
        const char* valueText;
    } rows[] = {
        {CInfoView::kSwathCaption, "SW#", CInfoView::kSwath, "SwathV"},
        {CInfoView::kWidthCaption, "WID", CInfoView::kSwathWidth, "SwathWV"},
        {CInfoView::kSpeedCaption, "SPD", CInfoView::kSpeed, "SpeedV"},
        {CInfoView::kHeadingCaption, "HDG", CInfoView::kHeading, "HeadV"},
    };
    // Each row puts a left-aligned caption at x 2 and a right-aligned value at x 30. The rows are
    // 14 units apart, at y 126, 140, 154 and 168.
    for (int i = 0; i < 4; ++i) {
        add(rows[i].caption, "STATIC", rows[i].text, visible | SS_LEFT, 2, 126 + 14 * i, 28, 13);
        add(rows[i].value, "STATIC", rows[i].valueText, visible | SS_RIGHT, 30, 126 + 14 * i, 68, 13);
    }
    // The data displays take consecutive ids kDisplay1+i, which SetDataField and DoDataExchange
    // rely on. They sit at y 183, 195 and 207.
    for (int i = 0; i < 3; ++i)
        add(CInfoView::kDisplay1 + i, "STATIC", i == 0 ? "Display 1" : i == 1 ? "Display 2" : "Display 3",
            visible | SS_CENTER | WS_BORDER, 2, 183 + 12 * i, 96, 11);
    add(CInfoView::kPatternButton, "BUTTON", "Pattern", visible | BS_PUSHBUTTON, 2, 221, 96, 15);
    add(CInfoView::kAreaButton, "BUTTON", "Area", visible | BS_PUSHBUTTON, 2, 237, 96, 15);
    add(CInfoView::kScaleButton, "BUTTON", "User Scale", visible | BS_PUSHBUTTON, 2, 253, 96, 15);
    return t;
}
// Registers the template while this file's statics are initialised, before the form view is built
// from kTemplate.
const plat::DialogTemplateRegistrar s_infoTemplate{InfoTemplate()};

constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kMilesPerMetre = 0.0006213711922373339;
constexpr double kMetresPerMile = 1609.344;
// Caps a shown distance so that "%6.1lf" stays six characters wide.
constexpr double kLargestDistance = 9999.9;

// A route or waypoint number as the panel shows it: two digits from 1 to 99, else "--".
std::string NumberOrDashes(int n)
{
    // For example, 7 gives "07", while 0, negative numbers and 100 give "--".
    return n >= 1 && n <= 99 ? FormatShortText("%02d", n) : std::string("--");
}

std::string InfoText(int number)
{
    // Looks the number up in the table's info section, narrowed to 16 bits.
    return g_MsgTable.Get(MSG_INFO, static_cast<uint16_t>(number));
}

}  // namespace

// The number keys of both sets go to one handler, which finds each key's number in kKeys. Zoom in,
// zoom out and exit each bind a day id and a night id to a single handler.
BEGIN_MESSAGE_MAP(CInfoView, CFormView)
ON_WM_ERASEBKGND()
ON_COMMAND_RANGE(1257, 1265, OnNumberKey)
ON_COMMAND_RANGE(1272, 1280, OnNumberKey)
ON_COMMAND(CInfoView::kZoomOutDay, OnZoomOutKey)
ON_COMMAND(CInfoView::kZoomOutNight, OnZoomOutKey)
ON_COMMAND(CInfoView::kZoomInDay, OnZoomInKey)
ON_COMMAND(CInfoView::kZoomInNight, OnZoomInKey)
ON_COMMAND(CInfoView::kExitDay, OnExitKey)
ON_COMMAND(CInfoView::kExitNight, OnExitKey)
ON_COMMAND(CInfoView::kPatternButton, OnPatternButton)
ON_COMMAND(CInfoView::kAreaButton, OnAreaButton)
ON_COMMAND(CInfoView::kScaleButton, OnScaleButton)
ON_COMMAND(CInfoView::kEmpty1, OnEmptyButton)
ON_COMMAND(CInfoView::kEmpty2, OnEmptyButton)
END_MESSAGE_MAP()

// The information panel among the current document's views. A document no frame has given
// views keeps the panel registered in g_pInfoView.
CInfoView* FindInfoView()
{
    // Needs both a main window and an active document; without either it returns null, even when
    // g_pInfoView is set.
    CVelmoraDoc* doc = GetActiveDoc();
    if (!AfxGetMainWnd() || !doc)
        return nullptr;
    // A document with no views falls back to the registered panel, which may itself be null.
    if (doc->GetViews().empty())
        return g_pInfoView;
    // Otherwise only a CInfoView among the document's views counts, and g_pInfoView is not used.
    for (CView* view : doc->GetViews())
        if (auto* panel = dynamic_cast<CInfoView*>(view))
            return panel;
    return nullptr;
}

CInfoView::CInfoView() : CFormView(kTemplate)
{
    g_pInfoView = this;
    m_lines[0] = "Info Display";
}

CInfoView::~CInfoView()
{
    // Clears the global only if it still points here, so destroying an older panel leaves a newer
    // one registered.
    if (g_pInfoView == this)
        g_pInfoView = nullptr;
}

bool CInfoView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_MAXIMIZE;
    return CFormView::PreCreateWindow(cs);
}

void CInfoView::SetCaptureStateText(int state)
{
    // Each state has its own case. A capturing state changes the text only while the controller is
    // also capturing; otherwise the text stays as it was. The letter is 'A' + state - 1, so state
    // 3 gives the capture text followed by "-C".
    if (state == CAPTURE_NO_GPS) {
        m_swathText = InfoText(4201);
    } else if (state == CAPTURE_IDLE || state == CAPTURE_ENGAGED) {
        m_swathText.clear();
    } else if (IsCapturingPoint(state) && IsCapturingPoint(g_Swathing.GetCaptureState())) {
        m_swathText = plat::Format("%s-%c", g_MsgTable.Get(MSG_INFO, 4001), static_cast<char>('A' + state - 1));
    }
    // Without a window the text waits in m_swathText until the next FillControls.
    if (m_hWnd)
        SetDlgItemText(kSwath, m_swathText);
}

void CInfoView::SetDataField(int display, const std::string& text)
{
    // Display numbers outside 1 to 3 are ignored. For example, display 2 writes m_dataFields[1]
    // and control kDisplay1+1.
    if (display < 1 || display > 3)
        return;
    m_dataFields[display - 1] = text;
    if (m_hWnd)
        SetDlgItemText(kDisplay1 + display - 1, text);
}

std::string CInfoView::GetDataField(int display) const
{
    return display >= 1 && display <= 3 ? m_dataFields[display - 1] : std::string();
}

void CInfoView::SetStatusField(int index, const std::string& text)
{
    // A negative index would land on the navigation lines or before them.
    if (index < 0 || index + 4 >= kLineCount)
        return;
    m_lines[index + 4] = text;
}

void CInfoView::SetNavText(const char* line0, const char* line1)
{
    // A null pointer gives an empty line.
    m_lines[0] = line0 ? line0 : "";
    m_lines[1] = line1 ? line1 : "";
}

std::string CInfoView::GetInfoLine(int line) const
{
    return line >= 0 && line < kLineCount ? m_lines[line] : std::string();
}

std::string CInfoView::GetInfoText() const
{
    std::string text;
    // Every line ends with '\n', empty lines included, so the result always holds seven line
    // breaks.
    for (const std::string& line : m_lines)
        text += line + "\n";
    return text;
}

void CInfoView::SetBearingDistance(double bearing, double distance)
{
    // A bearing below 0 shows dashes. Otherwise it is rounded and zero-padded to three digits, so
    // 45.6 gives "046°".
    const std::string bearingText = bearing < 0 ? std::string("---°") : FormatShortText("%03.0lf°", bearing);
    std::string distanceText = "----.-";
    // A negative distance keeps the dashes. Metric units switch to kilometres above 1000 m.
    // Otherwise miles are used above one mile, and feet below. For example, 2000 m in imperial is
    // more than 1609.344, so it becomes 1.24 miles and shows as "   1.2" followed by unit text
    // 1074.
    if (distance >= 0) {
        double value = distance;
        int unit = 1101;
        if (g_Units.Distance == UNITS_METRIC) {
            if (distance > 1000.0) {
                value = distance * 0.001;
                unit = 1104;
            }
        } else if (distance > kMetresPerMile) {
            value = distance * kMilesPerMetre;
            unit = 1074;
        } else {
            value = distance * kFeetPerMetre;
            unit = 1071;
        }
        if (value > kLargestDistance)
            value = kLargestDistance;
        distanceText = FormatShortText("%6.1lf %s", value, g_MsgTable.Get(MSG_MAIN, static_cast<uint16_t>(unit)));
    }
    // Both lines are rewritten on each call, indented by three spaces and labelled with info
    // messages 4401 and 4402.
    m_lines[2] = plat::Format("   %s %s", InfoText(4401), bearingText);
    m_lines[3] = plat::Format("   %s %s", InfoText(4402), distanceText);
}

void CInfoView::ShowKeypadSet(int set)
{
    // The set is stored before the window check, so OnInitialUpdate can apply it once the controls
    // exist.
    m_keypadSet = set;
    if (!m_hWnd) {
        return;
    }
    for (const ZoomKey& key : kKeys) {
        // The hidden set shows no key. Day shows the twelve entries without the night flag, and
        // night shows the other twelve.
        const bool shown = (set == KEYPAD_DAY && !key.night) || (set == KEYPAD_NIGHT && key.night);
        if (CWnd* button = GetDlgItem(key.id))
            button->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
    for (int id : {kEmpty1, kEmpty2})
        if (CWnd* button = GetDlgItem(id))
            button->ShowWindow(SW_HIDE);
    // The information lines show only while the keypad is hidden, because the keys sit on top of
    // them.
    if (CWnd* lines = GetDlgItem(kInfoLines))
        lines->ShowWindow(set == KEYPAD_HIDDEN ? SW_SHOW : SW_HIDE);
    Invalidate();
}

void CInfoView::ShowKeypad()
{
    // Display mode 1 picks the night keys; any other mode, or no document at all, picks the day
    // keys.
    ShowKeypadSet(g_pDoc && g_pDoc->DisplayMode == 1 ? KEYPAD_NIGHT : KEYPAD_DAY);
    FillControls();
}

void CInfoView::OnNumberKey(unsigned id)
{
    // A linear search over kKeys. Zoom and exit entries have number 0, so they never match. The
    // keypad is shown again even when nothing matched or the view is missing.
    for (const ZoomKey& key : kKeys)
        if (key.id == static_cast<int>(id) && key.number > 0) {
            if (CVelmoraView* view = g_pView)
                view->SetMapDisplayMode(key.number);
            break;
        }
    ShowKeypad();
}

void CInfoView::OnZoomOutKey()
{
    if (CVelmoraView* view = g_pView)
        view->ZoomOut();
    ShowKeypad();
}

void CInfoView::OnZoomInKey()
{
    if (CVelmoraView* view = g_pView)
        view->ZoomIn();
    ShowKeypad();
}

void CInfoView::OnExitKey()
{
    // The keys are hidden and zoom mode is left before the view is checked, so both happen even
    // when there is no view.
    HideKeypad();
    g_KeyProcess.SetZoomMode(false);
    CVelmoraView* view = g_pView;
    if (!view)
        return;
    view->EnableZoomControl(true);
    // Back in follow mode the map takes the scale it had when the keys were opened.
    if (view->GetDisplayMode() == CVelmoraView::kModeFollow) {
        // A stored scale of 0 or less leaves the current scale in place, but the view is still
        // asked to rescale and redraw fully.
        if (const double scale = view->m_zoomPanScale; scale > 0.0)
            view->SetMapScale(scale);
        view->m_rescale = true;
        view->m_fullRedraw = true;
    }
}

void CInfoView::OnPatternButton()
{
    g_Swathing.ReverseDirection();
}

void CInfoView::OnAreaButton()
{
    // While spraying, the area reset box is refused and a three-second notice is shown.
    // ShowTimedMessage blocks this thread for that time.
    if (g_pDoc && g_pDoc->IsSprayOn()) {
        ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 30650), PickDayNightEntry(MessageColours, 2),
                         PickDayNightEntry(MessageColours, 3), 3000, true);
        return;
    }
    DResetArea box(this);
    box.DoModal();
}

void CInfoView::OnScaleButton()
{
    if (CVelmoraView* view = g_pView)
        view->ApplyPresetScale();
}

void CInfoView::DoDataExchange(CDataExchange* dx)
{
    // Each DDX pair moves data in the direction dx asks for. The information lines go through a
    // local copy, so reading the controls back never changes m_lines.
    CFormView::DoDataExchange(dx);
    DDX_Text(dx, kDate, m_dateText);
    DDX_Text(dx, kTime, m_timeText);
    DDX_Text(dx, kSwathWidth, m_swathWidthText);
    DDX_Text(dx, kSpeed, m_speedText);
    DDX_Text(dx, kHeading, m_headingText);
    DDX_Text(dx, kSwath, m_swathText);
    DDX_Text(dx, kPatternButton, m_patternText);
    DDX_Text(dx, kAreaButton, m_areaButtonText);
    DDX_Text(dx, kScaleButton, m_scaleButtonText);
    for (int i = 0; i < 3; ++i)
        DDX_Text(dx, kDisplay1 + i, m_dataFields[i]);
    std::string info = GetInfoText();
    DDX_Text(dx, kInfoLines, info);
}

void CInfoView::FillControls()
{
    // UpdateData(false) pushes the members into the controls through DoDataExchange. It is skipped
    // without a window, so setters may run before the window is created.
    if (m_hWnd)
        UpdateData(false);
}

void CInfoView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    // Font heights are 20 for the values, 17 for the displays and 20 extra-bold for the buttons.
    // All three are needed before the SetFont calls below.
    m_valueFont.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_displayFont.CreateFont(17, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_buttonFont.CreateFont(20, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (m_hWnd) {
        for (int id : {kPatternButton, kAreaButton, kScaleButton})
            if (CWnd* button = GetDlgItem(id)) {
                button->SetFont(&m_buttonFont);
                button->ShowWindow(SW_SHOW);
            }
        for (int id : {kDisplay1, kDisplay1 + 1, kDisplay1 + 2, kExitDay, kInfoLines, kDate, kTime})
            if (CWnd* control = GetDlgItem(id))
                control->SetFont(&m_displayFont);
        for (int id : {kSwathCaption, kSwath, kWidthCaption, kSwathWidth, kSpeedCaption, kSpeed, kHeadingCaption,
                       kHeading})
            if (CWnd* control = GetDlgItem(id))
                control->SetFont(&m_valueFont);
        // DeleteObject runs first so that a repeated initial update replaces the earlier pictures.
        // Bitmap i is attached to the button kKeys[i].id.
        for (size_t i = 0; i < std::size(kKeys); ++i) {
            m_keyPictures[i].DeleteObject();
            m_keyPictures[i].LoadBitmap(kKeys[i].picture);
            if (CWnd* button = GetDlgItem(kKeys[i].id))
                button->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_keyPictures[i].m_hObject));
        }
        // Applies the set that was chosen before the window existed.
        ShowKeypadSet(m_keypadSet);
    }
    // The swath control starts at point A of the capture text.
    m_swathText = plat::Format("%s-A", InfoText(4001));
    if (CVelmoraView* view = g_pView)
        view->UpdateSwathButtonTexts();
    m_areaButtonText = "Area ";
    FillControls();
}

void CInfoView::UpdateNavigationLines(int navMode)
{
    // Needs g_pDoc to be non-null; OnUpdate checks it before making this call.
    CVelmoraDoc* doc = g_pDoc;
    switch (navMode) {
    case NAV_NONE:
        m_lines[0] = plat::Format("%s   %s", InfoText(4101), NumberOrDashes(doc->m_currentRoute));
        m_lines[1].clear();
        break;
    case NAV_SINGLE_TARGET:
        // %02d pads the target number, so 5 shows as "05".
        m_lines[0] = plat::Format("%s   %02d", InfoText(4106), doc->m_targetNumber.load());
        m_lines[1] = doc->GetTargetName();
        break;
    case NAV_ROUTE: {
        const int route = doc->m_currentRoute;
        const std::string routeText = NumberOrDashes(route);
        // No waypoint number without a route to hold it.
        const std::string waypointText = routeText == "--" ? std::string("--") : NumberOrDashes(doc->m_currentWpt);
        m_lines[0] = plat::Format("%s   %s / %s", InfoText(4104), routeText, waypointText);
        m_lines[1] = doc->GetTargetName();
        break;
    }
    case NAV_ENTRY_TARGET:
        m_lines[0] = plat::Format("%s   %02d", InfoText(4108), doc->m_targetNumber.load());
        m_lines[1] = doc->GetTargetName();
        break;
    case NAV_PATTERN_START:
        m_lines[0] = InfoText(4110);
        m_lines[1].clear();
        break;
    default:
        break;
    }
}

void CInfoView::OnUpdate(CView*, LPARAM, CObject*)
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return;
    STime now;
    // Without a local time, both fields show question marks.
    if (doc->GetLocalTime(now)) {
        now.SetDateSeparator('/');
        m_dateText = now.Format(4);
        m_timeText = now.Format(5);
    } else {
        m_dateText = "?? ?? ??";
        m_timeText = "??:??:??";
    }
    const int navMode = doc->GetNavMode();
    UpdateNavigationLines(navMode);
    if (navMode != NAV_NONE)
        SetBearingDistance(doc->GetBearingToTarget(), doc->GetDistanceToTarget());
    else
        SetBearingDistance(-1, -1);
    const double width = g_Swathing.GetSwathWidth();
    // The cross-track units pick metres or feet for the swath width; for example, 12 m shows as
    // 39.4 in feet.
    if (g_Units.XTrack == UNITS_METRIC)
        m_swathWidthText = FormatShortText("%6.1f %s", width, g_MsgTable.Get(MSG_MAIN, 1101));
    else
        m_swathWidthText = FormatShortText("%6.1f %s", width * kFeetPerMetre, g_MsgTable.Get(MSG_MAIN, 1071));
    const int state = g_Swathing.GetCaptureState();
    // While a target is captured, the swath control shows the bare capture text. During a point
    // capture or without GPS it keeps what SetCaptureStateText wrote; without a view it is left
    // unchanged.
    if (navMode == NAV_SINGLE_TARGET || navMode == NAV_PATTERN_TARGET)
        m_swathText = InfoText(4001);
    else if (!IsCapturingPoint(state) && state != CAPTURE_NO_GPS && g_pView)
        m_swathText = g_pView->FormatSwathNumber(g_Swathing.GetManualSwathNumber(), true);
    m_headingText = FormatShortText("%6.1lf°", WrapDegrees360(doc->m_heading));
    // The base-class update runs only on the first call.
    if (m_firstUpdate) {
        CFormView::OnUpdate(nullptr, 0, nullptr);
        m_firstUpdate = false;
    }
    const bool captured = navMode == NAV_SINGLE_TARGET || navMode == NAV_PATTERN_TARGET;
    // With a target captured, the pattern text uses the active pattern's type and direction;
    // otherwise it uses the configured ones. Message 1515 is used for PD_RIGHT and 1516 for any
    // other direction.
    const int type = captured ? g_Swathing.GetActivePatternType() : g_Swathing.GetPatternType();
    const int direction = captured ? g_Swathing.GetActivePatternDirection() : g_Swathing.GetDirection();
    m_patternText = plat::Format("%s %s", g_MsgTable.Get(MSG_MAIN, direction == PD_RIGHT ? 1515 : 1516),
                                 PatternShortName(type));
    const std::string area = "Area " + m_areaText;
    if (area != m_areaButtonText)
        m_areaButtonText = area;
    std::string scale;
    // Without a view the scale text is empty. Otherwise it compares the current ratio with the
    // preset ratio.
    if (CVelmoraView* view = g_pView)
        scale = view->GetScaleRatio() != view->GetPresetScaleRatio() ? "User Scale" : "System Scale";
    if (scale != m_scaleButtonText)
        m_scaleButtonText = scale;
    FillControls();
}

bool CInfoView::OnEraseBkgnd(CDC* dc)
{
    // Mode 0 uses the default erase and mode 1 fills the client area with black. Any other mode
    // paints nothing but still reports the background as erased.
    const int mode = g_pDoc ? g_pDoc->DisplayMode.load() : 0;
    if (mode == 0)
        return CFormView::OnEraseBkgnd(dc);
    if (mode == 1) {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, RGB(0, 0, 0));
    }
    return true;
}
