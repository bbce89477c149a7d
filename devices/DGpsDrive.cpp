/*
 * Builds and runs the simulator's drive panel: a dialog template registered at load time, a
 * handler set that turns pointer, key and button input into calls on the drive, and two timers.
 * The 50 ms move timer applies the turn rate to the heading and refreshes the fix texts, while the
 * 200 ms compass timer repaints the compass. OnInitDialog places the drive from GPSSimConfig.txt
 * when that file reads in full; otherwise it copies the drive's own position, speed and heading
 * into the panel. After each button action the keyboard goes back to the map view.
 */
#include "devices/DGpsDrive.h"

#include <algorithm>
#include <cmath>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "devices/CGpsDrive.h"
#include "devices/SGps.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "guidance/BlockText.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CDC.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WinGdi.h"
#include "ui/DNumKeypad.h"
#include "view/CVelmoraView.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DGpsDrive::kTemplate;
    t.style = WS_POPUP | DS_CENTER;
    t.cx = 103;
    t.cy = 262;
    const uint32_t button = WS_VISIBLE | WS_TABSTOP;
    const uint32_t edit = WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
    const uint32_t shown = WS_VISIBLE | WS_BORDER | ES_READONLY;
    const uint32_t label = WS_VISIBLE | SS_LEFT;
    // The group box's rectangle becomes m_turnZone in OnInitDialog, so moving or resizing this
    // item moves the area where the pointer steers.
    t.items = {
        {DGpsDrive::kTurnZone, "BUTTON", "  Left Turn    |    Right Turn", WS_VISIBLE | BS_GROUPBOX, 3, 2, 97, 58},
        {DGpsDrive::kBoomButton, "BUTTON", "B\nO\nO\nM", button | BS_MULTILINE, 6, 12, 14, 44},
        {DGpsDrive::kCompass, "STATIC", "", WS_VISIBLE | SS_OWNERDRAW, 30, 12, 44, 44},
        {DGpsDrive::kHeadingZeroButton, "BUTTON", "0.0", button, 78, 14, 19, 18},
        {DGpsDrive::kReverseButton, "BUTTON", "180", button, 78, 36, 19, 18},
        {DGpsDrive::kLatButton, "BUTTON", "Lat", button, 3, 64, 24, 14},
        {DGpsDrive::kGotoLat, "EDIT", "", edit, 29, 64, 71, 14},
        {DGpsDrive::kLonButton, "BUTTON", "Lon", button, 3, 80, 24, 14},
        {DGpsDrive::kGotoLon, "EDIT", "", edit, 29, 80, 71, 14},
        {DGpsDrive::kGotoButton, "BUTTON", "Go to Lat / Lon", button, 3, 96, 97, 16},
        {DGpsDrive::kInfoGroup, "BUTTON", "  Current Information   ", WS_VISIBLE | BS_GROUPBOX, 3, 116, 97, 90},
        {1882, "STATIC", "Lat:", label, 7, 130, 24, 12},
        {DGpsDrive::kCurrentLat, "EDIT", "", shown, 31, 128, 66, 14},
        {1883, "STATIC", "Lon:", label, 7, 148, 24, 12},
        {DGpsDrive::kCurrentLon, "EDIT", "", shown, 31, 146, 66, 14},
        {1885, "STATIC", "Hdg:", label, 7, 166, 24, 12},
        {DGpsDrive::kCurrentHeading, "EDIT", "", shown, 31, 164, 66, 14},
        {IDC_STATIC, "STATIC", "Speed:", label, 7, 184, 24, 12},
        {DGpsDrive::kCurrentSpeed, "EDIT", "", shown, 31, 182, 66, 14},
        {DGpsDrive::kSpeedDownButton, "BUTTON", "-", button, 6, 212, 44, 44},
        {DGpsDrive::kSpeedUpButton, "BUTTON", "+", button, 53, 212, 44, 44},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// The line as the file holds it: a label up to the first blank dropped, blanks trimmed. Blanks
// before the label are not taken for its end.
std::string ConfigValue(const std::string& line)
{
    // Leading blanks are trimmed first, so that the search below finds the blank after the label.
    // For example, "  Lat 45.5 " gives "45.5", and "45.5" with no label is kept whole.
    const std::string text = TrimBlockTextLeft(line);
    const size_t blank = std::find_if(text.begin(), text.end(), IsBlockBlank) - text.begin();
    return blank == text.size() ? text : TrimBlockText(text.substr(blank + 1));
}

double ReadNumber(const std::string& text)
{
    // Text that does not parse gives 0.0, so a bad speed or heading in the file starts the drive
    // at zero rather than failing.
    double value = 0.0;
    const std::string trimmed = TrimBlockText(text);
    if (!ParseBlockDouble(trimmed.c_str(), trimmed.c_str() + trimmed.size(), value))
        return 0.0;
    return value;
}

}  // namespace

BEGIN_MESSAGE_MAP(DGpsDrive, CDialog)
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CLOSE()
ON_WM_DRAWITEM()
{WM_NCHITTEST, 0, 0, 0, nullptr, PLAT_HANDLER({
     return PLAT_SELF->OnNcHitTest(CPoint(GET_X_LPARAM(lp_), GET_Y_LPARAM(lp_)));
 })},
END_MESSAGE_MAP()

DGpsDrive::DGpsDrive(CGpsDrive* drive, CWnd* parent) : CDialog(kTemplate, parent), m_drive(drive) {}

DGpsDrive::~DGpsDrive()
{
    // Timers are killed only while the window still exists and only if SetTimer returned a nonzero
    // id.
    if (m_hWnd) {
        if (m_moveTimer)
            KillTimer(kMoveTimer);
        if (m_compassTimer)
            KillTimer(kCompassTimer);
    }
}

void DGpsDrive::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kSpeedDownButton, m_speedDown);
    DDX_Control(dx, kSpeedUpButton, m_speedUp);
}

bool DGpsDrive::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_editFont.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int id : {kGotoLat, kGotoLon, kCurrentLat, kCurrentLon, kCurrentHeading, kCurrentSpeed})
        if (CWnd* edit = GetDlgItem(id))
            edit->SetFont(&m_editFont);
    // The bold font copies the speed button's face, or starts from an all-default face when the
    // button has none, and only the height and weight are changed.
    LOGFONT face{};
    if (CFont* buttonFont = m_speedDown.GetFont())
        buttonFont->GetLogFont(&face);
    face.lfHeight = 30;
    face.lfWeight = FW_BOLD;
    m_boldFont.CreateFontIndirect(&face);
    m_speedDown.SetFont(&m_boldFont);
    m_speedUp.SetFont(&m_boldFont);
    for (CRepeatButton* button : {&m_speedDown, &m_speedUp}) {
        button->SetTimes(kFirstRepeatMs, kRepeatMs);
        button->SetStep(kClicksPerRepeat);
    }
    if (CWnd* zone = GetDlgItem(kTurnZone)) {
        zone->GetWindowRect(&m_turnZone);
        ScreenToClient(&m_turnZone);
    }
    // A complete config file places the drive at the typed position with its start speed and
    // heading. Otherwise the edits show the drive's current position and the start values are
    // taken from the drive, so a later Go to keeps its speed and heading.
    if (ReadSimConfig() == 0) {
        OnGotoLatLon();
    } else if (m_drive) {
        double latitude = 0.0, longitude = 0.0, altitude = 0.0;
        m_drive->GetPosition(latitude, longitude, altitude);
        SetDlgItemText(kGotoLat, plat::Format("%.6lf", latitude));
        SetDlgItemText(kGotoLon, plat::Format("%.6lf", longitude));
        m_startSpeed = m_drive->GetSpeed();
        m_startHeading = m_drive->GetHeading();
    }
    m_moveTimer = SetTimer(kMoveTimer, kMoveMs);
    m_compassTimer = SetTimer(kCompassTimer, kCompassMs);
    PushTexts();
    return true;
}

int DGpsDrive::ReadSimConfig()
{
    CStdioFile file;
    if (!file.Open(kConfigPath, CFile::modeRead | CFile::typeText))
        return -1;
    // The four lines are, in order, the latitude text, the longitude text, the start speed and the
    // start heading. Any missing or empty line returns -1 before anything is shown, so a partial
    // file changes nothing.
    std::string values[4];
    for (std::string& value : values) {
        std::string line;
        if (!file.ReadString(line))
            return -1;
        value = ConfigValue(line);
        if (value.empty())
            return -1;
    }
    SetDlgItemText(kGotoLat, values[0]);
    SetDlgItemText(kGotoLon, values[1]);
    m_startSpeed = ReadNumber(values[2]);
    m_startHeading = ReadNumber(values[3]);
    return 0;
}

double DGpsDrive::EditNumber(int editId) const
{
    return ReadNumber(GetDlgItemText(editId));
}

void DGpsDrive::OnGotoLatLon()
{
    if (!m_drive)
        return;
    // Each go-to places the drive at kStartAltitude and applies the start speed and heading again,
    // whatever the drive was doing.
    m_drive->SetPosition(EditNumber(kGotoLat), EditNumber(kGotoLon), kStartAltitude);
    m_drive->SetSpeed(m_startSpeed);
    m_drive->SetHeading(m_startHeading);
}

void DGpsDrive::EditCoordinate(int editId, bool latitude)
{
    // The number pad is used only in touch input mode; otherwise the button does nothing and the
    // edit is typed into directly.
    if (theApp.InputMode != INPUT_TOUCH)
        return;
    const double limit = latitude ? 90.0 : 180.0;
    // The pad reopens with the last text until the value lies within plus or minus the limit, or
    // until the pilot cancels. The pad's minimum of 0 does not stop a negative value from being
    // accepted here.
    for (;;) {
        DNumKeypad pad(DNumKeypad::kLatLonEditor, this);
        pad.SetTitle(g_MsgTable.Get(MSG_POLY, latitude ? 7510 : 7511));
        pad.m_units = g_MsgTable.Get(MSG_MAIN, 1529);
        pad.m_minimum = 0;
        pad.m_maximum = limit;
        pad.SetDouble(EditNumber(editId));
        if (pad.DoModal() != IDOK)
            return;
        const double value = ParseLatLon(pad.GetText());
        if (value >= -limit && value <= limit) {
            SetDlgItemText(editId, plat::Format("%.6lf", value));
            return;
        }
        if (CVelmoraView* view = g_pView)
            view->ShowStatusMessage(latitude ? "Please enter latitude between -90 and 90"
                                             : "Please enter longitude between -180 and 180",
                                    0);
    }
}

void DGpsDrive::OnLat()
{
    EditCoordinate(kGotoLat, true);
}

void DGpsDrive::OnLon()
{
    EditCoordinate(kGotoLon, false);
}

void DGpsDrive::OnBoom()
{
    if (CVelmoraDoc* doc = g_pDoc)
        doc->SetSprayState(!doc->GetSprayOn());
}

void DGpsDrive::OnHeadingZero()
{
    if (m_drive)
        m_drive->SetHeading(0.0);
}

void DGpsDrive::OnReverse()
{
    if (m_drive)
        m_drive->SetHeading(WrapDegrees360(m_drive->GetHeading() + 180.0));
}

void DGpsDrive::OnSpeedDown()
{
    // Held within 0 to 180 mph, also from a start speed with a fraction.
    if (m_drive && m_drive->GetSpeed() > 0.0)
        m_drive->SetSpeed(std::max(0.0, m_drive->GetSpeed() - 1.0));
    PushTexts();
}

void DGpsDrive::OnSpeedUp()
{
    // Each step adds one and stops at kMaxSpeedMph; for example, 179.5 becomes 180 and a further
    // press does nothing.
    if (m_drive && m_drive->GetSpeed() < kMaxSpeedMph)
        m_drive->SetSpeed(std::min(kMaxSpeedMph, m_drive->GetSpeed() + 1.0));
    PushTexts();
}

void DGpsDrive::OnMouseMove(uint32_t flags, CPoint point)
{
    // The rate is reset first, so leaving the zone or resting on its centre line stops the turn.
    m_turnRate = 0.0;
    const int cx = m_turnZone.CenterPoint().x;
    if (m_turnZone.PtInRect(point) && point.x != cx && m_turnZone.right != cx) {
        // The rate grows linearly from the centre to the edge. With cx 50 and right 100, a pointer
        // at x 75 gives 25/50 × 2 = 1.0 degree per tick, and at x 25 gives -1.0 (left). The check
        // on right keeps a zero-width zone from dividing by zero.
        m_turnRate = std::fabs(static_cast<double>(point.x - cx) / (m_turnZone.right - cx)) * kMaxTurnRate;
        if (point.x < cx)
            m_turnRate = -m_turnRate;
    }
    CDialog::OnMouseMove(flags, point);
}

void DGpsDrive::OnLButtonUp(uint32_t flags, CPoint point)
{
    CDialog::OnLButtonUp(flags, point);
    GiveKeysBack();
}

void DGpsDrive::GiveKeysBack()
{
    if (CVelmoraView* view = g_pView; view && view->m_hWnd)
        view->SetFocus();
}

bool DGpsDrive::PointerOnTurnZone() const
{
    // GetMessagePos gives the screen position of the last message, which is also valid when no
    // mouse move reached the panel. WindowFromPoint must return the panel itself, so a child
    // button inside the zone counts as off it.
    const POINT at = GetMessagePos();
    if (::WindowFromPoint(at) != m_hWnd)
        return false;
    CPoint client(at.x, at.y);
    ScreenToClient(&client);
    return m_turnZone.PtInRect(client);
}

bool DGpsDrive::TypingCoordinate() const
{
    const HWND focus = ::GetFocus();
    for (int id : {kGotoLat, kGotoLon})
        if (CWnd* edit = GetDlgItem(id); edit && edit->m_hWnd == focus)
            return true;
    return false;
}

int DGpsDrive::OnNcHitTest(CPoint screenPoint)
{
    CPoint client = screenPoint;
    ScreenToClient(&client);
    CRect area;
    GetClientRect(&area);
    // Points outside the client area are not the panel's. Points outside the turn zone act as the
    // caption, so dragging there moves the panel, and they also stop any turn.
    if (!area.PtInRect(client))
        return HTNOWHERE;
    if (!m_turnZone.PtInRect(client)) {
        m_turnRate = 0.0;
        return HTCAPTION;
    }
    return HTCLIENT;
}

void DGpsDrive::ShowFix()
{
    SGps* gps = theApp.g_pGps;
    SPosGps fix;
    // When no published fix is available, the previous texts stay as they were.
    if (!gps || gps->GetPublishedFix(fix, 0) != 0)
        return;
    m_latitude = plat::Format("%11.7f %s", std::fabs(fix.latitude), fix.latitude < 0 ? "S" : "N");
    m_longitude = plat::Format("%11.7f %s", std::fabs(fix.longitude), fix.longitude < 0 ? "W" : "E");
    // A heading of 360 or more is shown as 0.
    const double heading = fix.heading >= 360.0f ? 0.0 : fix.heading;
    m_heading = plat::Format("%7.3f\xC2\xB0", heading);
    double factor = 2.236936296;
    int unit = 1261;
    if (g_Units.Speed == 1) {
        factor = 1.9438097810218977;
        unit = 1271;
    } else if (g_Units.Speed == 2) {
        factor = 3.6;
        unit = 1281;
    }
    // The speed is rounded to the nearest whole unit. For example, 10 with the default factor
    // gives 22.37 + 0.5 and is shown as 22.
    m_speed = plat::Format("%3d %s", static_cast<int>(fix.speed * factor + 0.5), g_MsgTable.Get(MSG_MAIN, unit).c_str());
}

void DGpsDrive::PushTexts()
{
    if (!m_hWnd)
        return;
    SetDlgItemText(kCurrentLat, m_latitude);
    SetDlgItemText(kCurrentLon, m_longitude);
    SetDlgItemText(kCurrentHeading, m_heading);
    SetDlgItemText(kCurrentSpeed, m_speed);
}

void DGpsDrive::OnTimer(uintptr_t id)
{
    if (id == kMoveTimer) {
        // No mouse move arrives once the pointer has left the zone over a button or off the panel,
        // so the timer itself checks and stops the turn.
        if (m_turnRate != 0.0 && !PointerOnTurnZone())
            m_turnRate = 0.0;
        if (m_drive)
            m_drive->AddHeading(m_turnRate);
        ShowFix();
        PushTexts();
    } else if (id == kCompassTimer) {
        if (CWnd* compass = GetDlgItem(kCompass))
            compass->Invalidate();
        PushTexts();
    }
    CDialog::OnTimer(id);
}

void DGpsDrive::OnDrawItem(int idCtl, DRAWITEMSTRUCT* dis)
{
    if (idCtl != kCompass || !dis) {
        CDialog::OnDrawItem(idCtl, dis);
        return;
    }
    CDC* dc = CDC::FromHandle(dis->hDC);
    const CRect r(dis->rcItem);
    dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectStockObject(NULL_BRUSH);
    dc->Ellipse(&r);
    // Ninety degrees are subtracted because screen angle 0 points right and y grows downward.
    // Heading 0 gives -90°, which draws the needle straight up, and heading 90 gives 0°, which
    // draws it to the right, so the needle turns clockwise from north.
    const double a = ((m_drive ? m_drive->GetHeading() : 0.0) - 90.0) * M_PI / 180.0;
    const CPoint centre = r.CenterPoint();
    dc->MoveTo(centre.x, centre.y);
    dc->LineTo(centre.x + static_cast<int>(std::cos(a) * r.Width() / 2),
               centre.y + static_cast<int>(std::sin(a) * r.Height() / 2));
}

bool DGpsDrive::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_KEYDOWN) {
        const uint32_t key = static_cast<uint32_t>(msg->wParam);
        const bool sign = key == VK_ADD || key == VK_OEM_PLUS || key == VK_SUBTRACT || key == VK_OEM_MINUS;
        // Return and Escape are rewritten to Tab in place and then handed on to the dialog.
        if (key == VK_RETURN || key == VK_ESCAPE) {
            // Neither closes nor defaults the panel: they move on as Tab does.
            msg->wParam = VK_TAB;
        } else if (sign && TypingCoordinate()) {
            // A sign typed into a latitude or longitude is its sign (a western longitude).
        } else if (key == VK_UP || key == VK_ADD || key == VK_OEM_PLUS) {
            // Up and plus are consumed here, so they change the speed rather than reach any
            // control.
            OnSpeedUp();
            return true;
        } else if (key == VK_DOWN || key == VK_SUBTRACT || key == VK_OEM_MINUS) {
            OnSpeedDown();
            return true;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

bool DGpsDrive::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only clicks are handled here. Each handled button returns the keyboard to the map
    // afterwards, and other buttons and notifications go to the base class.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kBoomButton: OnBoom(); break;
        case kHeadingZeroButton: OnHeadingZero(); break;
        case kReverseButton: OnReverse(); break;
        case kLatButton: OnLat(); break;
        case kLonButton: OnLon(); break;
        case kGotoButton: OnGotoLatLon(); break;
        case kSpeedDownButton: OnSpeedDown(); break;
        case kSpeedUpButton: OnSpeedUp(); break;
        default: return CDialog::OnCommand(wParam, lParam);
        }
        GiveKeysBack();
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void DGpsDrive::OnClose()
{
    DestroyWindow();
}

void DGpsDrive::PostNcDestroy()
{
    // The view's next request makes a new panel.
    if (CVelmoraView* view = g_pView)
        if (view->m_pGpsDrive == this)
            view->m_pGpsDrive = nullptr;
    delete this;
}
