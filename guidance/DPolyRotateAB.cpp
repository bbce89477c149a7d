/*
 * Runs the polygon A/B popup: it takes the view's current polygon from the job, ranks its edges
 * longest first, searches them for the edge needing fewest swaths, and lays the swathing
 * controller's current pattern along the chosen edge. Each lay turns every corner about A into a
 * UTM frame where the edge points grid north, takes their bounding box there, puts A and B on one
 * long side and C on the other, and turns those back. Selecting, rotating, swapping the side,
 * changing direction or a width change all end in BuildLine, which rebuilds the pattern, restarts
 * guidance and rewrites the texts. Corners are copied under the model lock before each use, so a
 * job edited meanwhile is read as it now stands.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "guidance/DPolyRotateAB.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/CUtm.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternFactory.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "platform/kernel/Format.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resources.h"
#include "ui/KeypadKey.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
// The flat-earth metres of a degree the side test measures longitudes with.
constexpr double kMetresPerDegree = 111119.77;
const char kDegreeSign[] = "\xC2\xB0";

// Day and night pictures of ROTATE, Left / Right and A / B.
const DayNight<const char*> kPictures[] = {{"ROTATE", "ROTATE_N"}, {"LEFT_RIGHT", "LEFT_RIGHT_N"}, {"A/B", "A/BN"}};
// Kept in the same order as kPictures and m_pictures: UpdateButtonImages pairs the three lists by
// index, so reordering one gives a button the wrong picture.
const int kPictureButtons[] = {DPolyRotateAB::kRotateButton, DPolyRotateAB::kLeftRightButton,
                               DPolyRotateAB::kSwapButton};

// The popup is 128 by 172 units: SELECT POLYGON on top, three text rows, then a 2 by 2 grid of
// picture buttons with EXIT at bottom right. The ids come from the class, so DoDataExchange,
// OnCommand and the focus table find the same controls.
plat::DialogTemplate PopupTemplate()
{
    plat::DialogTemplate t;
    t.id = DPolyRotateAB::kTemplate;
    t.style = WS_POPUP | WS_BORDER;
    t.cx = 128;
    t.cy = 172;
    t.items.push_back({DPolyRotateAB::kSelectButton, "BUTTON", "SELECT POLYGON", kShown, 4, 4, 120, 22});
    t.items.push_back({DPolyRotateAB::kSideText, "STATIC", "Lines:", WS_VISIBLE | SS_LEFT, 4, 30, 120, 12});
    t.items.push_back({DPolyRotateAB::kLineText, "STATIC", "Line #", WS_VISIBLE | SS_LEFT, 4, 44, 120, 11});
    t.items.push_back({DPolyRotateAB::kDegreesText, "STATIC", "Degrees", WS_VISIBLE | SS_LEFT, 4, 56, 120, 11});
    t.items.push_back({DPolyRotateAB::kRotateButton, "BUTTON", "ROTATE", kShown | BS_BITMAP, 4, 72, 58, 46});
    t.items.push_back({DPolyRotateAB::kLeftRightButton, "BUTTON", "Left / Right", kShown | BS_BITMAP, 66, 72, 58, 46});
    t.items.push_back({DPolyRotateAB::kSwapButton, "BUTTON", "A / B", kShown | BS_BITMAP, 4, 122, 58, 46});
    t.items.push_back({SVLDialog::kExitButton, "BUTTON", "EXIT", kShown | BS_BITMAP, 66, 122, 58, 46});
    return t;
}

// Built and registered while the file's globals are initialised, before any popup is created from
// kTemplate.
const plat::DialogTemplateRegistrar s_template{PopupTemplate()};

// x' = xA + (x - xA) cos t - (y - yA) sin t, y' = yA + (x - xA) sin t + (y - yA) cos t.
void Turn(double& x, double& y, double xA, double yA, double cosine, double sine)
{
    // Example: an edge at bearing 90 from A has the offset (1, 0); turned with t = 90 degrees it
    // becomes (0, 1), pointing grid north, which is how FitToEdge uses the edge's bearing.
    const double dx = x - xA;
    const double dy = y - yA;
    x = xA + dx * cosine - dy * sine;
    y = yA + dx * sine + dy * cosine;
}

// Signed metres of a point from the line a to b, positive to its right.
double CrossTrack(const tagLOC2& a, const tagLOC2& b, const tagLOC2& point)
{
    // Example: with heading 0, a point 100 m away at bearing 90 gives 100 * sin(90) = +100, to the
    // right; at bearing 270 it gives -100.
    const double heading = LocBearing(a, b);
    const double bearing = LocBearing(a, point);
    return LocDistance(a, point) * std::sin((bearing - heading) * kDegToRad);
}

// A bearing as shown to a tenth of a degree, 360 shown as 0.
double ShownDegrees(double degrees)
{
    // Example: 359.96 rounds to 360.0 and is shown as 0.0; the reciprocal, heading + 180, can
    // reach past 360 and is brought back by the loop.
    double shown = std::round(degrees * 10.0) / 10.0;
    while (shown >= 360.0)
        shown -= 360.0;
    return shown;
}

tagLOC3 Loc3(double latitude, double longitude)
{
    tagLOC3 p;
    p.latitude = latitude;
    p.longitude = longitude;
    return p;
}

}  // namespace

BEGIN_MESSAGE_MAP(DPolyRotateAB, SVLDialog)
    ON_REGISTERED_MESSAGE(ID_RP_DLG, OnDayNight)
    ON_REGISTERED_MESSAGE(ID_RP_SWATH_DLG, OnSwathWidthChanged)
    ON_REGISTERED_MESSAGE(ID_RP_OPS_DLG, OnPolygonChord)
END_MESSAGE_MAP()

DPolyRotateAB::DPolyRotateAB(CWnd* parent) : SVLDialog(kTemplate, parent, static_cast<SVLResultCallback>(nullptr))
{
    // Fixed at creation: whether the three picture buttons are bound and can take focus depends on
    // it, and it is not read again afterwards.
    m_touch = theApp.InputMode != INPUT_KEYPAD;
    // SW_SHOWNA shows the popup without activating it.
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNA);
}

void DPolyRotateAB::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Control(dx, kSelectButton, m_select);
    // Only the select button is bound in touch input, matching the null buttons of the focus table
    // in OnInitDialog.
    if (!m_touch) {
        DDX_Control(dx, kRotateButton, m_rotate);
        DDX_Control(dx, kLeftRightButton, m_leftRight);
        DDX_Control(dx, kSwapButton, m_swap);
    }
}

bool DPolyRotateAB::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    // A null button leaves that focus entry without a control, so in touch input only SELECT
    // POLYGON can take the focus mark.
    const SVLFocusEntry table[4] = {
        {&m_select, kSelectButton, SMsg::Key(MSG_BUTTONS, 18820)},
        {m_touch ? nullptr : &m_rotate, kRotateButton, 0},
        {m_touch ? nullptr : &m_leftRight, kLeftRightButton, 0},
        {m_touch ? nullptr : &m_swap, kSwapButton, 0},
    };
    SetFocusTable(table, 4);
    m_sideFont.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* side = GetDlgItem(kSideText))
        side->SetFont(&m_sideFont);
    UpdateButtonImages();
    // Starts unloaded, with the side chosen automatically and direction LEFT, before ShowSideText
    // reads m_direction.
    ForgetPolygon();
    m_manualSide = 0;
    m_direction = PD_LEFT;
    ShowSideText();
    if (CVelmoraView* view = g_pView) {
        // The swathing controller tells the popup of a new width only while the flag is set.
        view->m_abFromPolygon = true;
        view->m_rotateABEditMode = true;
        view->SetMapDisplayMode(CVelmoraView::kModeFollow);
    }
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
        CRect frame;
        main->GetWindowRect(&frame);
        // Placed just inside the main window's top-left corner, 34 pixels down; the size stays as
        // the template gives it.
        SetWindowPos(nullptr, frame.left + 1, frame.top + 34, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Leaves no pattern until the first BuildLine lays one.
    g_Swathing.ResetPattern();
    return true;
}

void DPolyRotateAB::UpdateButtonImages()
{
    for (size_t i = 0; i < std::size(kPictures); ++i) {
        CBitmap& picture = m_pictures[i];
        // DeleteObject first so a day/night switch can load into the same CBitmap; a picture that
        // fails to load sends no image to its button.
        picture.DeleteObject();
        if (!picture.LoadBitmap(PickDayNightEntry(kPictures, static_cast<int>(i))))
            continue;
        if (CWnd* button = GetDlgItem(kPictureButtons[i]))
            button->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.m_hObject));
    }
    Invalidate();
}

void DPolyRotateAB::ShowSideText()
{
    // The text follows the direction alone; swapping the side does not change it.
    SetDlgItemText(kSideText, g_MsgTable.Get(MSG_SVLDIALOG, m_direction == PD_RIGHT ? 20603 : 20602));
}

void DPolyRotateAB::ForgetPolygon()
{
    // Clearing the loaded flag makes OnRotate, OnLeftRight and OnSwapSide do nothing until a
    // polygon loads again; m_polygonNumber is kept.
    m_loaded = 0;
    m_edgeOrder.clear();
    m_edgeCount = 0;
    m_currentEdge = 0;
    m_rotated.clear();
}

// ---- Keys and buttons ----

int DPolyRotateAB::OnKey(int key)
{
    // BACK and RIGHT act as a press of the focused entry and F4 is EXIT; any other key is returned
    // unhandled.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        switch (m_focusIndex) {
        case kSelectEntry: OnSelectPolygon(); break;
        case kRotateEntry: OnRotate(); break;
        case kLeftRightEntry: OnLeftRight(); break;
        case kSwapEntry: OnSwapSide(); break;
        default: break;
        }
        return 0;
    }
    if (key == static_cast<int>(VK_F4)) {
        OnExit();
        return 0;
    }
    return key;
}

bool DPolyRotateAB::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only clicks are taken here; other notifications and ids go on to SVLDialog.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kSelectButton: OnSelectPolygon(); return true;
        case kRotateButton: OnRotate(); return true;
        case kLeftRightButton: OnLeftRight(); return true;
        case kSwapButton: OnSwapSide(); return true;
        case kExitButton: OnExit(); return true;
        default: break;
        }
    }
    return SVLDialog::OnCommand(wParam, lParam);
}

LRESULT DPolyRotateAB::OnDayNight(WPARAM, LPARAM)
{
    UpdateButtonImages();
    return 0;
}

LRESULT DPolyRotateAB::OnSwathWidthChanged(WPARAM, LPARAM)
{
    // Reset first, so a failed reload leaves no stale count for the status line.
    m_bestSwathCount = kNoSearch;
    // Before any polygon there is no line to lay again; the job may also have changed under
    // the loaded one, so its edges are ranked again from the polygon as it stands now.
    if (!m_loaded)
        return 0;
    const std::vector<PolygonCorner> corners = TakeCorners();
    if (corners.size() < 2) {
        ForgetPolygon();
        if (CVelmoraView* view = g_pView)
            view->ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, 31402), 0);
        return 0;
    }
    OrderEdges();
    FindBestEdge();
    BuildLine();
    return 0;
}

LRESULT DPolyRotateAB::OnPolygonChord(WPARAM, LPARAM)
{
    // Same as the button; in keypad input the focus then returns to SELECT POLYGON.
    OnSelectPolygon();
    if (theApp.InputMode == INPUT_KEYPAD)
        FocusItem(kSelectEntry);
    return 0;
}

void DPolyRotateAB::OnSelectPolygon()
{
    if (CVelmoraView* view = g_pView) {
        view->SetMapDisplayMode(CVelmoraView::kModeFollow);
        view->RequestRedraw();
    }
    LoadCurrentPolygon();
}

void DPolyRotateAB::OnRotate()
{
    if (!m_loaded)
        return;
    // A rotate always returns to the automatic side. LEFT steps forward through the ranked edges
    // and wraps to 0, RIGHT steps back and wraps to the last. Example with 3 edges: LEFT goes 0,
    // 1, 2, 0; RIGHT goes 0, 2, 1, 0.
    m_manualSide = 0;
    if (m_direction == PD_LEFT) {
        m_currentEdge = m_currentEdge < 0 ? 0 : m_currentEdge + 1;
        if (m_currentEdge >= m_edgeCount)
            m_currentEdge = 0;
    } else if (--m_currentEdge < 0) {
        m_currentEdge = m_edgeCount - 1;
    }
    BuildLine();
}

void DPolyRotateAB::OnLeftRight()
{
    if (!m_loaded)
        return;
    // The controller's direction is flipped and read back, so the popup keeps whatever direction
    // the controller holds.
    g_Swathing.SetDirection(m_direction == PD_LEFT ? PD_RIGHT : PD_LEFT);
    m_direction = g_Swathing.GetDirection();
    ShowSideText();
    BuildLine();
}

void DPolyRotateAB::OnSwapSide()
{
    if (!m_loaded)
        return;
    // Marking the side manual stops FitToEdge from recomputing it; OnRotate and FindBestEdge clear
    // the mark again.
    m_side = m_side ? 0 : 1;
    m_manualSide = 1;
    BuildLine();
}

void DPolyRotateAB::OnExit()
{
    // Set before the window goes, so PostNcDestroy leaves the status message shown here in place.
    m_exiting = true;
    CVelmoraView* view = g_pView;
    if (view) {
        view->m_abFromPolygon = false;
        view->m_rotateABEditMode = false;
        view->ShowStatusMessage(nullptr, 0);
    }
    // Only a line laid has a start to fly to: without one the target stays as it was.
    if (m_lineBuilt) {
        if (CVelmoraDoc* doc = g_pDoc)
            doc->SetTarget(NAV_PATTERN_TARGET, m_startPoint);
        if (view)
            view->ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, 30940), 0);
    }
    ForgetPolygon();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ClosePolyRotateAB();
}

void DPolyRotateAB::PostNcDestroy()
{
    // Repeats OnExit's flag clearing for a window destroyed any other way; the check on the
    // frame's pointer calls ClosePolyRotateAB only while the frame still holds this popup.
    if (CVelmoraView* view = g_pView) {
        view->m_abFromPolygon = false;
        view->m_rotateABEditMode = false;
        if (!m_exiting)
            view->ShowStatusMessage(nullptr, 0);
    }
    ForgetPolygon();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); frame && frame->GetPolyRotateAB() == this)
        frame->ClosePolyRotateAB();
    SVLDialog::PostNcDestroy();
}

// ---- The polygon and its edges ----

std::vector<PolygonCorner> DPolyRotateAB::TakeCorners() const
{
    // A copy is returned so callers work on the corners without holding the model lock; a negative
    // polygon number or no job gives an empty list.
    std::vector<PolygonCorner> corners;
    CJob* job = g_pDoc ? g_pDoc->GetJob() : nullptr;
    if (!job || m_polygonNumber < 0)
        return corners;
    ModelLockGuard lock(GetModelLock());
    const SPolygon* polygon = job->GetPolygonAt(m_polygonNumber);
    if (polygon && polygon->GetCorners() && polygon->GetCornerCount() > 0)
        corners.assign(polygon->GetCorners(), polygon->GetCorners() + polygon->GetCornerCount());
    return corners;
}

void DPolyRotateAB::LoadCurrentPolygon()
{
    CVelmoraView* view = g_pView;
    // Without a view the number is 0.
    const int number = view ? view->GetPolygonIndex() : 0;
    const int previous = m_polygonNumber;
    m_polygonNumber = number;
    // The current edge is reset before the check, so it is 0 even when nothing loads; on failure
    // the old number is kept only when a polygon was already loaded.
    m_currentEdge = 0;
    if (TakeCorners().empty()) {
        m_polygonNumber = m_loaded ? previous : number;
        if (view)
            view->ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, 31402), 0);
        return;
    }
    m_loaded = 1;
    UpdateButtonImages();
    OrderEdges();
    // The search starts from no count; for a pattern without point C, FindBestEdge returns early
    // and kNoSearch stays.
    m_bestSwathCount = kNoSearch;
    FindBestEdge();
    BuildLine();
}

void DPolyRotateAB::OrderEdges()
{
    const std::vector<PolygonCorner> corners = TakeCorners();
    m_edgeOrder.clear();
    // The last corner starts no edge. Example: five corners whose lengths for corners 0 to 3 are
    // 50, 0.5, 80, 50 give the order 2, 0, 3: corner 1 is under kShortestEdge and the stable sort
    // keeps 0 before 3.
    for (int i = 0; i + 1 < static_cast<int>(corners.size()); ++i)
        if (corners[static_cast<size_t>(i)].length >= kShortestEdge)
            m_edgeOrder.push_back(i);
    std::stable_sort(m_edgeOrder.begin(), m_edgeOrder.end(), [&corners](int x, int y) {
        return corners[static_cast<size_t>(x)].length > corners[static_cast<size_t>(y)].length;
    });
    m_edgeCount = static_cast<int>(m_edgeOrder.size());
}

void DPolyRotateAB::GetEdgeEnds(const std::vector<PolygonCorner>& corners, int corner, tagLOC3& a, tagLOC3& b)
{
    const PolygonCorner& from = corners[static_cast<size_t>(corner)];
    const PolygonCorner& to = corners[static_cast<size_t>(corner) + 1];
    // The flag is set when the edge runs south (west for an east-west edge).
    const PolygonCorner& first = from.direction ? to : from;
    const PolygonCorner& second = from.direction ? from : to;
    a = Loc3(first.latitude, first.longitude);
    b = Loc3(second.latitude, second.longitude);
}

void DPolyRotateAB::FindBestEdge()
{
    if (!m_loaded)
        return;
    // A new search picks the side automatically again.
    m_manualSide = 0;
    const int type = g_Swathing.GetPatternType();
    const std::unique_ptr<SPattern> probe = CreatePattern(type);
    // Without point C every edge needs as many swaths: the longest stays first.
    if (!probe || !probe->HasPointC() || type == PT_MULTI_BACK_TO_BACK)
        return;
    const std::vector<PolygonCorner> corners = TakeCorners();
    const double width = g_Swathing.GetSwathWidth();
    // The same half-swath offset BuildLine sets, so the counts found here match the line later
    // laid.
    g_Swathing.SetOffsetDistance(width / 2.0);
    int best = -1;
    int fewest = kNoSearch;
    // The popup's direction is the one the line is built with.
    const bool fromFirst = m_direction == PD_LEFT;
    // Each candidate gets its own pattern, so the controller's pattern is untouched; LayOnEdge
    // still overwrites m_startPoint, the automatic side and the centre, which BuildLine sets again
    // for the edge it lays.
    for (int n = 0; n < m_edgeCount; ++n) {
        const int at = fromFirst ? n : m_edgeCount - 1 - n;
        std::unique_ptr<SPattern> pattern = CreatePattern(type);
        pattern->SetDirection(m_direction);
        pattern->SetSwathWidth(width);
        double heading = 0.0;
        if (!LayOnEdge(*pattern, corners, at, heading))
            continue;
        const int swaths = std::abs(pattern->GetMaxSwaths());
        const double length = corners[static_cast<size_t>(m_edgeOrder[static_cast<size_t>(at)])].length;
        const double bestLength =
            best < 0 ? 0.0 : corners[static_cast<size_t>(m_edgeOrder[static_cast<size_t>(best)])].length;
        // Fewer swaths win; an equal count wins only with a strictly longer edge, so the first
        // found among equals stays.
        if (best < 0 || swaths < fewest || (swaths == fewest && length > bestLength)) {
            best = at;
            fewest = swaths;
        }
    }
    // Only the winner moves to the front and the rest keep their order. Example: order 2, 0, 3
    // with best at position 2 becomes 3, 2, 0.
    if (best > 0)
        std::rotate(m_edgeOrder.begin(), m_edgeOrder.begin() + best, m_edgeOrder.begin() + best + 1);
    m_currentEdge = 0;
    // When no edge could be laid, the order is unchanged and m_bestSwathCount stays as it was.
    if (best >= 0)
        m_bestSwathCount = fewest;
}

bool DPolyRotateAB::FitToEdge(const std::vector<PolygonCorner>& corners, int corner, tagLOC3& a, tagLOC3& b,
                              tagLOC3& c)
{
    try {
        // One frame from A for every point, also corners lying in the next zone.
        CUtm utm;
        // Example: longitude 10.5 gives zone 32 and central meridian 9. Every corner uses A's zone
        // even beyond the zone edge, so all points share one continuous frame.
        const int zone = static_cast<int>((a.longitude + 180.0) / 6.0 + 1.0);
        utm.m_centralMeridian = 6.0 * zone - 183.0;
        utm.m_southern = a.latitude < 0.0 ? 1 : 0;
        // The edge's bearing in radians is the turn that brings the A to B direction onto grid
        // north.
        const double theta = LocBearing(a, b) * kDegToRad;
        utm.LatLonToUtm(a.latitude, a.longitude);
        const double xA = utm.m_easting;
        const double yA = utm.m_northing;

        // Every corner turned about A so that the edge points to grid north.
        std::vector<double> east(corners.size());
        std::vector<double> north(corners.size());
        m_rotated.assign(corners.size(), tagLOC2{});
        bool first = true;
        for (size_t i = 0; i < corners.size(); ++i) {
            utm.LatLonToUtm(corners[i].latitude, corners[i].longitude);
            double x = utm.m_easting;
            double y = utm.m_northing;
            Turn(x, y, xA, yA, std::cos(theta), std::sin(theta));
            east[i] = x;
            north[i] = y;
            utm.UtmToLatLon(x, y);
            m_rotated[i] = tagLOC2{utm.m_latitude, utm.m_longitude};
            // The box starts at the first turned corner and grows with each later one; it is kept
            // in the turned corners' latitude and longitude, not in metres.
            if (first) {
                m_box = LOCRECT{utm.m_longitude, utm.m_latitude, utm.m_longitude, utm.m_latitude};
                first = false;
            } else {
                ExtendLocRect(m_box, m_rotated[i]);
            }
        }
        // No corners means no box, and nothing is laid.
        if (first)
            return false;

        if (!m_manualSide) {
            // The edge's own line, turned: on the box's west side, or within 25 m of it.
            const size_t at = static_cast<size_t>(corner);
            // The easting of the edge's corner and the northing of the next corner (clamped to the
            // last) are turned back to a longitude and compared with the box's west side. Example:
            // a gap of 0.0002 degrees is about 22 m, within kSideTolerance, so the side is 1.
            utm.UtmToLatLon(east[at], north[std::min(at + 1, corners.size() - 1)]);
            m_side = std::fabs(utm.m_longitude - m_box.west) * kMetresPerDegree <= kSideTolerance ? 1 : 0;
        }
        // Side 1 puts A and B on the box's west side and C on the east, side 0 the reverse; A is
        // the south end, B the north end, and the centre lies on the south side halfway across.
        const double near = m_side ? m_box.west : m_box.east;
        const double far = m_side ? m_box.east : m_box.west;
        const tagLOC2 turned[4] = {{m_box.south, near},
                                   {m_box.north, near},
                                   {m_box.north, far},
                                   {m_box.south, (m_box.west + m_box.east) / 2.0}};
        tagLOC2 back[4];
        for (int i = 0; i < 4; ++i) {
            utm.LatLonToUtm(turned[i].latitude, turned[i].longitude);
            double x = utm.m_easting;
            double y = utm.m_northing;
            // Turned by minus the bearing about the same A, which undoes the first turn.
            Turn(x, y, xA, yA, std::cos(-theta), std::sin(-theta));
            utm.UtmToLatLon(x, y);
            back[i] = tagLOC2{utm.m_latitude, utm.m_longitude};
        }
        a = Loc3(back[0].latitude, back[0].longitude);
        b = Loc3(back[1].latitude, back[1].longitude);
        c = Loc3(back[2].latitude, back[2].longitude);
        // The centre is kept both as an SPos and as plain degrees; LayOnEdge reads the degrees.
        m_centre = SPos(back[3]);
        m_centreLatitude = back[3].latitude;
        m_centreLongitude = back[3].longitude;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool DPolyRotateAB::LayOnEdge(SPattern& pattern, const std::vector<PolygonCorner>& corners, int edge, double& heading)
{
    if (edge < 0 || edge >= m_edgeCount || edge >= static_cast<int>(m_edgeOrder.size()))
        return false;
    const int corner = m_edgeOrder[static_cast<size_t>(edge)];
    // A job changed under the popup may hold fewer corners than the order was made from.
    if (corner + 1 >= static_cast<int>(corners.size()))
        return false;
    tagLOC3 a, b, c;
    GetEdgeEnds(corners, corner, a, b);
    // Stored before FitToEdge moves A onto the box, so EXIT targets the edge's own first corner.
    m_startPoint = SPos(a);
    if (!FitToEdge(corners, corner, a, b, c))
        return false;
    // C on the side the pattern works towards.
    const double x = CrossTrack(a, b, c);
    // C must lie right of A to B for RIGHT and left for LEFT; swapping A and B reverses the line
    // and so flips C's side. Example: LEFT with C 300 m to the right gives +300, so A and B are
    // swapped.
    if ((m_direction == PD_RIGHT && x < 0.0) || (m_direction == PD_LEFT && x > 0.0))
        std::swap(a, b);
    heading = LocBearing(a, b);

    // Point C is set once the line has A and B: measured against a line without them, SMAX and
    // the side would be those of an empty line, and the half-swath shift would go that way.
    const double width = pattern.GetSwathWidth();
    pattern.SetOffset(width / 2.0);
    pattern.SetDirection(m_direction);
    pattern.SetABPoint(0, a);
    pattern.SetABPoint(1, b);
    const tagLOC3 centre = Loc3(m_centreLatitude, m_centreLongitude);
    // A quick racetrack takes the box's centre as C; other patterns take the far-side point.
    pattern.SetABPoint(2, pattern.GetType() == PT_QUICK_RACETRACK ? centre : c);
    return true;
}

void DPolyRotateAB::BuildLine()
{
    CVelmoraView* view = g_pView;
    // The old pattern and any pending one are dropped, and a fresh one of the same type is made
    // before the line goes in.
    g_Swathing.ResetPattern();
    if (view)
        view->CancelPendingPattern();
    g_Swathing.SetPatternType(g_Swathing.GetPatternType());
    const std::vector<PolygonCorner> corners = TakeCorners();
    g_Swathing.SetDirection(m_direction);
    // Cleared before any early return, so an EXIT after a refused build sets no target.
    m_lineBuilt = false;

    const int type = g_Swathing.GetPatternType();
    SPattern* pattern = g_Swathing.GetCurrentPattern();
    // A pattern with an A/B line and at least two corners are needed; otherwise the timed refusal
    // shows for kRefusalMs.
    if (!pattern || !pattern->GetABLine(0) || corners.size() < 2) {
        ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 31404), PickDayNightEntry(MessageColours, 2),
                         PickDayNightEntry(MessageColours, 3), kRefusalMs, false);
        return;
    }
    // Multi back-to-back is always refused here, with its own message.
    if (type == PT_MULTI_BACK_TO_BACK) {
        ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 31400), PickDayNightEntry(MessageColours, 2),
                         PickDayNightEntry(MessageColours, 3), kRefusalMs, false);
        return;
    }
    const double width = g_Swathing.GetSwathWidth();
    g_Swathing.SetOffsetDistance(width / 2.0);
    double heading = 0.0;
    int swaths = 0;
    {
        // A, B, C and the extent are set under one model lock; a failed lay returns with no text
        // changed and m_lineBuilt still false.
        ModelLockGuard lock(GetModelLock());
        if (!LayOnEdge(*pattern, corners, m_currentEdge, heading))
            return;
        pattern->UpdateExtent(0);
        swaths = std::abs(pattern->GetMaxSwaths());
    }
    m_lineBuilt = true;

    // Example: a heading of 45.04 shows as 45.0 / 225.0, each with a degree sign.
    SetDlgItemText(kDegreesText, plat::Format("%5.1f%s / %5.1f%s", ShownDegrees(heading), kDegreeSign,
                                              ShownDegrees(heading + 180.0), kDegreeSign));
    // The line text is the direction's word followed by the maximum swath count with its sign
    // dropped.
    SetDlgItemText(kLineText, plat::Format("%s %d", g_MsgTable.Get(MSG_MAIN, m_direction == PD_RIGHT ? 1518 : 1517).c_str(), swaths));
    if (view)
        view->m_patternChanged = true;
    g_Swathing.StartGuidance();

    if (!view)
        return;
    const bool touch = theApp.InputMode != INPUT_KEYPAD;
    // Edge 0 of a pattern with C shows m_bestSwathCount; any other edge clears the status line;
    // edge 0 of a pattern without C gets a hint for kHintMs.
    if (pattern->HasPointC() && m_currentEdge == 0)
        view->ShowStatusMessage(plat::Format(g_MsgTable.Get(MSG_PROMPT, touch ? 31406 : 31407), m_bestSwathCount), 0);
    else if (m_currentEdge != 0)
        view->ShowStatusMessage(nullptr, 0);
    else
        view->ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, touch ? 31403 : 31401), kHintMs);
}
