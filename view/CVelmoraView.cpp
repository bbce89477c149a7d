/*
 * Runs the window side of the moving map: it makes and places the touch buttons, works out the
 * layout rectangles, owns the off-screen bitmap and starts and stops the draw thread that renders
 * into it. OnCreate builds the buttons and starts the draw thread, and OnInitialUpdate then
 * registers the document and view globals, loads the settings and fonts and arms the timers.
 * OnSize lays the rectangles out again, and OnDraw makes the bitmap on the first paint and
 * afterwards copies each finished frame while it holds the draw-state word. The layout rectangles
 * sit behind the camera lock, and m_drawState is the handshake by which the paint handler and the
 * draw thread take turns at m_memDC. OnDestroy and the destructor close the flow timer before
 * anything the flow cycle reads goes away, and they stop the draw thread before the bitmap is put
 * back. The rest of the file is small lock-guarded accessors for the status text, the current fix
 * and the local address texts.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "view/CVelmoraView.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/STimer.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "devices/SGps.h"
#include "flow/CFlowControl.h"
#include "platform/kernel/CWinThread.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/Sockets.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CRect.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiThreadCall.h"
#include "ui/CKeypadSup.h"
#include "ui/SMsgBox.h"
#include "view/CInfoView.h"
#include "view/CPPIO.h"
#include "view/DayNight.h"
#include "view/EdgeWarningSettings.h"
#include "view/SViewTransform.h"
#include "view/ViewSettings.h"

// The document template makes the view through this: the document is set again by the view's
// first update, so nothing draws or reads it through g_pDoc before the view is ready. A view
// made directly (tests, tools) leaves g_pDoc alone.
CObject* CVelmoraView::CreateObject()
{
    auto* view = new CVelmoraView;
    g_pDoc = nullptr;
    return view;
}
// Registering the runtime class at static initialisation lets the document template create the
// view by name; the bool below exists only so that the call runs.
VELMORA_IMPLEMENT_RUNTIMECLASS(CVelmoraView, CView, 0xFFFF, CVelmoraView::CreateObject)
static const bool g_registeredCVelmoraView = CRuntimeClass::Register(RUNTIME_CLASS(CVelmoraView));

// A button's double-click notification arrives only if the button was made with BS_NOTIFY, which
// OnCreate gives to the first three main buttons: 1143, 1122 and 1123.
BEGIN_MESSAGE_MAP(CVelmoraView, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_KEYDOWN()
ON_MESSAGE(CVelmoraView::WM_MAPFRAME, OnMapFrame)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_BN_CLICKED(CVelmoraView::kKeypadButton, OnKeypadButton)
ON_BN_DOUBLECLICKED(CVelmoraView::kKeypadButton, OnKeypadButtonDouble)
ON_BN_CLICKED(CVelmoraView::kZoomPanButton, OnZoomPanButton)
ON_BN_DOUBLECLICKED(CVelmoraView::kZoomPanButton, OnZoomPanButtonDouble)
ON_BN_CLICKED(CVelmoraView::kMarkButton, OnMarkButton)
ON_BN_DOUBLECLICKED(CVelmoraView::kMarkButton, OnMarkButtonDouble)
ON_BN_CLICKED(CVelmoraView::kLeftStepButton, OnLeftStepButton)
ON_BN_CLICKED(CVelmoraView::kRightStepButton, OnRightStepButton)
ON_BN_CLICKED(CVelmoraView::kPointMinusButton, OnPointMinusButton)
ON_BN_CLICKED(CVelmoraView::kPointPlusButton, OnPointPlusButton)
ON_BN_CLICKED(CVelmoraView::kNavModeButton, OnNavModeButton)
ON_REGISTERED_MESSAGE(ID_CPA_PTTN, OnLastPatternMessage)
END_MESSAGE_MAP()

CVelmoraView* g_pView = nullptr;

namespace {

// How often a wait for the draw thread looks again.
constexpr uint32_t kRenderPollMs = 10;
// The top strip above the map, and the row of touch buttons below it (pixels).
constexpr int kTopStrip = 36;
// ComputeLayout takes this row off the bottom of the map, in touch mode only.
constexpr int kTouchButtonRow = 50;
// The off-screen bitmap is never smaller than this.
constexpr int kMinBitmapWidth = 480;
// BitmapRectFor enforces these sizes, so a client area smaller than 480 x 440 still gets a
// full-size bitmap.
constexpr int kMinBitmapHeight = 440;
// OnDraw sets the draw thread's next yield this far past the start of the paint.
constexpr uint32_t kYieldMs = 10;
constexpr double kInchesPerMetre = 39.37007874015747;

// Nested paints (a paint that pumps messages) return at once.
std::atomic<bool> s_inPaint{false};

// The compass group's figures in figure units, screen y downwards, pointing up at angle 0.
constexpr double kFigureScale = 0.2;
// Screen y runs downwards, so -100 is the tip above the anchor and 90 is the tail below it.
constexpr POINT kNorthArrow[] = {{0, 90}, {0, -100}, {-26, -35}, {SFigure::kPenUp, SFigure::kPenUp}, {-30, 0}, {30, 0}};
// This arrow shares the north arrow's shaft but has its barb on the other side (26 instead of
// -26), so the two arrows stay apart when drawn on the same anchor.
constexpr POINT kPmapArrow[] = {{0, 90}, {0, -100}, {26, -35}};
constexpr POINT kWindArrow[] = {{-20, -75}, {0, -50}, {20, -75}, {SFigure::kPenUp, SFigure::kPenUp}, {0, -50}, {0, -100}};

}  // namespace

// Worked cases: a window with no size on an 800-pixel screen becomes 640 x 480, while on a
// 640-pixel screen it is maximised and cx and cy stay 0. A given size is kept in either case.
void CVelmoraView::ShapeWindow(CREATESTRUCT& cs, int screenWidth)
{
    // The frame makes its view without a size; a caller that gives one keeps it.
    if (cs.cx == 0 || cs.cy == 0) {
        if (screenWidth <= 640) {
            cs.style |= WS_MAXIMIZE;
        } else {
            cs.cx = 640;
            cs.cy = 480;
        }
    }
    cs.style |= WS_CLIPCHILDREN;
}

// The width tested is that of the primary screen.
bool CVelmoraView::PreCreateWindow(CREATESTRUCT& cs)
{
    ShapeWindow(cs, GetSystemMetrics(SM_CXSCREEN));
    return CView::PreCreateWindow(cs);
}

// The draw thread posts WM_MAPFRAME when a frame is ready. Invalidate(false) skips erasing the
// background, because the paint copies the whole bitmap over it.
LRESULT CVelmoraView::OnMapFrame(WPARAM, LPARAM)
{
    Invalidate(false);
    return 0;
}

namespace {

// Captions of the main buttons, in their order.
constexpr uint32_t kMainCaptions[5] = {
    MSG_VIEW << 16 | 2001, MSG_VIEW << 16 | 2003, MSG_VIEW << 16 | 2004, MSG_VIEW << 16 | 2006, MSG_VIEW << 16 | 2007,
};
// This is only the size at creation; in touch mode PlaceButtons resizes the buttons to the client
// width.
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 50;

}  // namespace

// The step buttons 1121 and 1126 are found among the main buttons, because kMainButtonIds holds
// them. The result is null before OnCreate, after OnDestroy, or for an id that no button holds.
CButton* CVelmoraView::GetButton(int id)
{
    for (auto& b : m_mainButtons)
        if (b && b->m_hWnd && b->GetDlgCtrlID() == id)
            return b.get();
    if (m_navModeButton && id == kNavModeButton)
        return m_navModeButton.get();
    for (auto& b : m_pointButtons)
        if (b && b->m_hWnd && b->GetDlgCtrlID() == id)
            return b.get();
    return nullptr;
}

// With keypad input this does nothing; those buttons stay hidden, as OnInitialUpdate left them.
void CVelmoraView::EnableMainButtons(bool enable)
{
    if (theApp.InputMode != INPUT_TOUCH)
        return;
    for (auto& b : m_mainButtons)
        if (b && b->m_hWnd)
            b->EnableWindow(enable);
}

// The parameter means hide, so true hides the button; the button shows only with touch input and
// hide false.
void CVelmoraView::ShowNavModeButton(bool hide)
{
    if (m_navModeButton && m_navModeButton->m_hWnd)
        m_navModeButton->ShowWindow(theApp.InputMode == INPUT_TOUCH && !hide ? SW_SHOW : SW_HIDE);
}

void CVelmoraView::ShowPointButtons(bool hide)
{
    for (auto& b : m_pointButtons)
        if (b && b->m_hWnd)
            b->ShowWindow(hide ? SW_HIDE : SW_SHOW);
}

// GetPacked takes the group in the high 16 bits and the number in the low 16, the same pair that
// Get takes as two arguments. The invalidation repaints the map texts in the new language.
void CVelmoraView::ReloadButtonTexts()
{
    for (int i = 0; i < 5; ++i)
        if (m_mainButtons[i] && m_mainButtons[i]->m_hWnd)
            m_mainButtons[i]->SetWindowText(g_MsgTable.GetPacked(kMainCaptions[i]));
    if (m_navModeButton && m_navModeButton->m_hWnd)
        m_navModeButton->SetWindowText(g_MsgTable.Get(MSG_VIEW, 2008));
    if (m_hWnd)
        Invalidate(false);
}

// Worked example at 640 pixels wide: slot = 635 / 5 = 127, so main button i sits at x = 5 + 127i,
// 122 wide and 52 high, at 57 above the bottom. The nav-mode button takes slot 4 over the last
// main button. The point buttons use pointSlot = 600 / 2 = 300, giving x = 40 and 340, each 260
// wide, along the top.
void CVelmoraView::PlaceButtons()
{
    const int width = m_clientRect.right - m_clientRect.left;
    const int slot = (width - 5) / 5;
    const int y = m_clientRect.bottom - 57;
    for (int i = 0; i < 5; ++i)
        if (m_mainButtons[i] && m_mainButtons[i]->m_hWnd)
            m_mainButtons[i]->MoveWindow(5 + i * slot, y, slot - 5, 52);
    if (m_navModeButton && m_navModeButton->m_hWnd)
        m_navModeButton->MoveWindow(5 + 4 * slot, y, slot - 5, 52);
    const int pointSlot = (width - 40) / 2;
    for (int i = 0; i < 2; ++i)
        if (m_pointButtons[i] && m_pointButtons[i]->m_hWnd)
            m_pointButtons[i]->MoveWindow(40 + i * pointSlot, 0, pointSlot - 40, 46);
}

// Each button is made whatever the input mode; OnInitialUpdate later shows or hides them. They
// start disabled or hidden until the start-up steps turn them on.
int CVelmoraView::OnCreate(CREATESTRUCT* cs)
{
    if (CView::OnCreate(cs) == -1)
        return -1;
    const uint32_t style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
    for (int i = 0; i < 5; ++i) {
        m_mainButtons[i] = std::make_unique<CButton>();
        // The first three have a double-click meaning of their own. A caption wider than a
        // narrow screen's button wraps rather than losing its ends.
        const uint32_t notify = i < 3 ? BS_NOTIFY : 0;
        m_mainButtons[i]->Create(g_MsgTable.GetPacked(kMainCaptions[i]).c_str(),
                                 style | WS_BORDER | BS_MULTILINE | notify,
                                 CRect(0, 0, kButtonWidth, kButtonHeight), this, static_cast<unsigned>(kMainButtonIds[i]));
    }
    m_navModeButton = std::make_unique<CButton>();
    m_navModeButton->Create(g_MsgTable.Get(MSG_VIEW, 2008).c_str(), style | BS_BITMAP,
                            CRect(0, 0, kButtonWidth, kButtonHeight), this, kNavModeButton);
    const char* pointCaptions[2] = {"-", "+"};
    const int pointIds[2] = {kPointMinusButton, kPointPlusButton};
    for (int i = 0; i < 2; ++i) {
        m_pointButtons[i] = std::make_unique<CButton>();
        m_pointButtons[i]->Create(pointCaptions[i], style, CRect(0, 0, kButtonWidth, kButtonHeight), this,
                                  static_cast<unsigned>(pointIds[i]));
    }
    // The lightbar settings load here, while the view settings wait for OnInitialUpdate.
    SerializeLightbarSettings(true);
    EnableMainButtons(false);
    ShowNavModeButton(true);
    ShowPointButtons(true);
    ComputeLayout();
    // The event is cleared and the state word set to FREE before the thread exists, so the thread
    // never reads a stale signal or state.
    m_mapDraw.ResetEvent();
    m_drawState = DRAW_FREE;
    m_drawRun = true;
    m_drawThread = AfxBeginThread(MapDrawThread, this, THREAD_PRIORITY_NORMAL);
    // If the thread could not start, the run flag stays off, so closing skips StopDrawThread, and
    // ENDED marks that no thread is drawing.
    if (!m_drawThread) {
        m_drawRun = false;
        m_drawState = DRAW_ENDED;
    }
    // Index 0 is the day picture and index 1 the night picture.
    m_enterPictures[0].LoadBitmap("ENTERU");
    m_enterPictures[1].LoadBitmap("ENTERNU");
    return 0;
}

void CVelmoraView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // g_pDoc changes only when the document really is a CVelmoraDoc; otherwise it keeps the value
    // that CreateObject left.
    if (auto* doc = dynamic_cast<CVelmoraDoc*>(GetDocument()))
        g_pDoc = doc;
    g_pView = this;
    // m_settingsLoaded is set only after this load, so the destructor never saves settings that
    // were never read.
    SerializeViewSettings(true);
    m_settingsLoaded = true;
    {
        CClientDC screen(this);
        // With no device context, 96 dpi is assumed, which gives 3779 pixels per metre.
        const int perInch = screen.GetSafeHdc() ? screen.GetDeviceCaps(LOGPIXELSY) : 96;
        m_pixelsPerMetreY = static_cast<int>(perInch * kInchesPerMetre);
        m_pixelsPerMetreX =
            static_cast<int>((screen.GetSafeHdc() ? screen.GetDeviceCaps(LOGPIXELSX) : 96) * kInchesPerMetre);
    }
    MakeFonts();
    ComputeLayout();
    const bool touch = theApp.InputMode == INPUT_TOUCH;
    // With touch input the main buttons show in the button font; with keypad input they are hidden
    // and the keypad router is made instead.
    for (auto& b : m_mainButtons) {
        if (b && b->m_hWnd) {
            if (touch)
                b->SetFont(&m_buttonFont);
            b->ShowWindow(touch ? SW_SHOW : SW_HIDE);
        }
    }
    if (touch) {
        for (auto& b : m_pointButtons)
            if (b && b->m_hWnd)
                b->SetFont(&m_font30);
        if (m_navModeButton && m_navModeButton->m_hWnd)
            m_navModeButton->SetFont(&m_buttonFont);
    } else {
        GetKeypadSup();
    }
    // With no GPS device attached, the delay compensation is not handed on.
    if (SGps* gps = theApp.g_pGps.load())
        gps->SetDelayCompMs(static_cast<double>(DelayComp));
    ResetScale();
    // Preset mode turns auto-zoom off and applies the stored ratio, with 1000 used when the stored
    // ratio is 0 or negative. Auto mode turns auto-zoom on.
    if (GetWorkingBlock().scaleMode == 1) {
        AutoZoom = 0;
        const double ratio = GetWorkingBlock().scaleRatio;
        SetMapScale(ratio > 0.0 ? ratio : 1000.0);
    } else {
        AutoZoom = 1;
    }
    g_FlowControl.Start();
    g_EdgeWarning.Load();
    // Timer 1 ticks every 50 ms, timer 7 every 5 s, and timer 2 fires once the attach delay has
    // passed (2000 ms by default). The flow timer runs separately at 50 ms.
    SetTimer(kFixTimer, 50);
    SetTimer(kRouteTimer, 5000);
    SetTimer(kAttachTimer, m_attachTiming.startMs);
    StartFlowTimer(50);
    ReloadButtonTexts();
    if (g_pDoc)
        g_pDoc->RefreshCaption();
    m_qfixTimer.Set(-1);
    m_qfixPhase = false;
    if (theApp.m_gpsSimulation)
        ToggleGpsDrivePanel();
    ApplyDimmingOverride(theApp.LB_DIM_OVR != 0);
}

// The draw thread reads the layout while the user-interface thread resizes it, so each getter
// returns a copy taken under the camera lock.
RECT CVelmoraView::GetClientArea() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_clientRect;
}

RECT CVelmoraView::GetMapRect() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_mapRect;
}

RECT CVelmoraView::GetFollowRect() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_followRect;
}

// Without a window the stored client rectangle is reused, which is how the test seam's sizes
// survive. Worked example for a 640 x 480 touch layout: map {0,36,640,430}, dx = 64, dy = 394 / 10
// = 39, follow box {64,75,576,391}.
void CVelmoraView::ComputeLayout()
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    if (m_hWnd)
        GetClientRect(&m_clientRect);
    m_mapRect = m_clientRect;
    m_mapRect.top += kTopStrip;
    if (theApp.InputMode == INPUT_TOUCH)
        m_mapRect.bottom -= kTouchButtonRow;
    const int dx = (m_mapRect.right - m_mapRect.left) / 10;
    const int dy = (m_mapRect.bottom - m_mapRect.top) / 10;
    m_followRect = {m_mapRect.left + dx, m_mapRect.top + dy, m_mapRect.right - dx, m_mapRect.bottom - dy};
}

// m_rescale makes the grid work out its spacing again, and the visible box is recomputed for the
// new size.
void CVelmoraView::OnSize(uint32_t type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m_rescale = true;
    ComputeLayout();
    ComputeVisibleBounds();
    if (theApp.InputMode == INPUT_TOUCH)
        PlaceButtons();
    // The next paint makes the off-screen bitmap again at this size, and the draw thread a frame
    // for it.
    if (m_bufferMade) {
        Invalidate(false);
        RequestRedraw();
    }
}

// m_smallFont stands for the whole set, which matters because the first update, the first paint
// and the test seam all call this. The button font is made only for touch input.
void CVelmoraView::MakeFonts()
{
    // Made once: the draw thread draws with them from the first frame on.
    if (m_smallFont.m_hObject)
        return;
    m_smallFont.CreateFont(14, 0, 0, 0, FW_SEMIBOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_scaleFont.CreateFont(14, 0, 0, 0, FW_SEMIBOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_statusFont.CreateFont(14, 0, 0, 0, FW_SEMIBOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_font30.CreateFont(30, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_font28.CreateFont(28, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_font20a.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_font20b.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (theApp.InputMode == INPUT_TOUCH)
        m_buttonFont.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

// Worked example: client {0,0,320,240} becomes {0,0,480,440}, while 640 x 480 stays as it is.
RECT CVelmoraView::BitmapRectFor(const RECT& client)
{
    // Never smaller than the map layers are laid out for; the left and top edges stay.
    RECT r = client;
    r.right = std::max<int>(r.right, r.left + kMinBitmapWidth);
    r.bottom = std::max<int>(r.bottom, r.top + kMinBitmapHeight);
    return r;
}

// Only the width and height are compared, so a rectangle that moved but kept its size keeps its
// bitmap. The caller must hold the draw state, because the bitmap is swapped under the draw
// thread's DC.
bool CVelmoraView::FitOffscreenBitmap(CDC* dc)
{
    const RECT wanted = BitmapRectFor(GetClientArea());
    const RECT held = m_bitmapRect;
    if (wanted.right - wanted.left == held.right - held.left && wanted.bottom - wanted.top == held.bottom - held.top)
        return false;
    CBitmap next;
    if (!next.CreateCompatibleBitmap(dc, wanted.right - wanted.left, wanted.bottom - wanted.top))
        return false;  // the old one serves on, clipped
    // The new bitmap goes into the DC before the old one is deleted, because GDI will not delete a
    // bitmap while it is selected. m_oldBitmap still names the DC's original bitmap, so OnDestroy
    // can restore it.
    m_memDC.SelectObject(&next);
    m_bitmap.DeleteObject();
    // Detaching `next` hands ownership to m_bitmap, so the bitmap is not deleted when `next` goes
    // out of scope.
    m_bitmap.Attach(next.Detach());
    {
        std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
        m_bitmapRect = wanted;
    }
    m_memDC.FillSolidRect(&wanted, PickDayNightEntry(MapPalette, 2));
    return true;
}

// The test seam passes a null dc. m_oldBitmap is kept so OnDestroy can select the original back
// before m_bitmap is freed.
void CVelmoraView::MakeOffscreenBuffer(CDC* dc)
{
    m_memDC.CreateCompatibleDC(dc);
    m_bitmap.CreateCompatibleBitmap(dc, m_bitmapRect.right - m_bitmapRect.left, m_bitmapRect.bottom - m_bitmapRect.top);
    m_oldBitmap = m_memDC.SelectObject(&m_bitmap);
    m_memDC.FillSolidRect(&m_bitmapRect, PickDayNightEntry(MapPalette, 2));
}

// This repeats ComputeLayout without a window and without the touch row. Clearing m_firstPaint
// stops OnDraw from remaking the buffer, and a second call returns false.
bool CVelmoraView::MakeOffscreenBufferForTest(int width, int height)
{
    if (m_bufferMade)
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
        m_clientRect = {0, 0, width, height};
        m_mapRect = m_clientRect;
        m_mapRect.top += kTopStrip;
        const int dx = width / 10;
        const int dy = (m_mapRect.bottom - m_mapRect.top) / 10;
        m_followRect = {m_mapRect.left + dx, m_mapRect.top + dy, m_mapRect.right - dx, m_mapRect.bottom - dy};
        m_bitmapRect = m_clientRect;
    }
    MakeFonts();
    MakeOffscreenBuffer(nullptr);
    m_bufferMade = true;
    m_firstPaint = false;
    return true;
}

void CVelmoraView::OnDraw(CDC* dc)
{
    // The flag is shared by the whole process, so one paint runs at a time across all views.
    if (s_inPaint.exchange(true))
        return;
    UpdateDrawStatistics(true);
    if (auto* doc = dynamic_cast<CVelmoraDoc*>(GetDocument()); doc && doc != g_pDoc)
        g_pDoc = doc;
    m_yieldDeadline = GetTickCount() + kYieldMs;
    // On the first paint the client rectangle itself grows to the bitmap size, while the map and
    // follow boxes keep the size just computed. The fix is read so that the first frame has a
    // position.
    if (m_firstPaint) {
        MakeFonts();
        ComputeLayout();
        {
            // The map and follow boxes keep the size just computed.
            std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
            m_clientRect = BitmapRectFor(m_clientRect);
            m_bitmapRect = m_clientRect;
        }
        MakeOffscreenBuffer(dc);
        ReadAircraftFix();
        m_bufferMade = true;
        m_firstPaint = false;
    } else if (AcquireDrawState(true, 100)) {
        if (FitOffscreenBitmap(dc)) {
            // A frame drawn for the old size is gone with its bitmap: the next one is at the new.
            AcquireDrawState(false, 800);
            RequestRedraw();
        } else {
            dc->BitBlt(0, 0, m_bitmapRect.right - m_bitmapRect.left, m_bitmapRect.bottom - m_bitmapRect.top, &m_memDC,
                       0, 0, SRCCOPY);
            ++m_paintCopies;
            // Writing FREE gives the bitmap back to the draw thread for its next frame.
            AcquireDrawState(false, 800);
        }
    }
    UpdateDrawStatistics(false);
    s_inPaint = false;
}

// The draw thread stops before the settings are written; the device-attach thread and the flow
// timer stop too.
void CVelmoraView::OnAppClose()
{
    if (m_drawRun)
        StopDrawThread();
    StopDeviceAttachThread();
    StopFlowTimer();
    SerializeViewSettings(false);
}

void CVelmoraView::OnDestroy()
{
    // The flow cycle reads this view, the document and the GPS device: it is over, and none
    // comes again, before any of them goes.
    CloseFlowTimer();
    CView::OnDestroy();
    // The draw thread renders into m_memDC, so it is stopped before the DC's original bitmap is
    // put back below.
    if (m_drawRun)
        StopDrawThread();
    StopDeviceAttachThread();
    KillTimer(kFixTimer);
    KillTimer(kRouteTimer);
    // Timer 2 is not killed here, because the device-attach thread kills it once it starts.
    m_laserMessage.reset();
    for (auto& b : m_mainButtons)
        b.reset();
    m_navModeButton.reset();
    for (auto& b : m_pointButtons)
        b.reset();
    if (m_oldBitmap) {
        m_memDC.SelectObject(m_oldBitmap);
        m_oldBitmap = nullptr;
    }
    // With m_bufferMade cleared, a late OnSize no longer invalidates the window or requests a
    // frame.
    m_bufferMade = false;
    g_PPIO.StopThread();
}

// This repeats the OnDestroy shutdown for a view that never had a window or a destroy message.
CVelmoraView::~CVelmoraView()
{
    CloseFlowTimer();
    // A view that never read its settings would overwrite the pilot's with the defaults.
    if (m_settingsLoaded)
        SerializeViewSettings(false);
    if (m_drawRun)
        StopDrawThread();
    // A view that never had a window may still have started the thread.
    StopDeviceAttachThread();
    // g_pView is cleared only when it points at this view, so another registered view stays
    // registered.
    if (g_pView == this)
        g_pView = nullptr;
    FreeBreadcrumbBlocks();
}

// The first map view among the current document's views. A document no frame has given
// views keeps the view registered in g_pView.
CVelmoraView* FindMapView()
{
    CVelmoraDoc* doc = GetActiveDoc();
    if (!AfxGetMainWnd() || !doc)
        return nullptr;
    if (doc->GetViews().empty())
        return g_pView;
    // Views of other kinds, such as the information panel, are passed over.
    for (CView* view : doc->GetViews())
        if (auto* map = dynamic_cast<CVelmoraView*>(view))
            return map;
    return nullptr;
}

CVelmoraView* GetActiveMapView()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CVelmoraView*>(frame->GetActiveView()) : nullptr;
}

void RefreshMapView()
{
    if (CVelmoraView* view = FindMapView(); view != g_pView)
        g_pView = view;
}

// ResetSwathButtons runs before any window exists, so GetButton finds nothing and only the caption
// texts are stored. The fixed starting position is also the map centre until ReadAircraftFix
// copies a real fix.
CVelmoraView::CVelmoraView()
{
    ResetSwathButtons();
    const uint32_t now = GetTickCount();
    m_lastFixStamp = now;
    m_lastHandledTick = now;
    m_scaleChangeTick = now;
    m_aircraft.latitude = 33.6313;
    m_aircraft.longitude = -111.91155;
    m_aircraft.altitude = 400.0f;
    m_centre = m_aircraft;
    // The compass group's figures, all on the north arrow's anchor.
    m_northArrow.SetPoints(kNorthArrow, static_cast<int>(std::size(kNorthArrow)));
    m_northArrow.SetScale(kFigureScale);
    m_pmapArrow.SetPoints(kPmapArrow, static_cast<int>(std::size(kPmapArrow)));
    // Scaled against the north arrow's 0.2, the prescription arrow draws at 0.16 and the wind
    // arrow at 0.18.
    m_pmapArrow.SetScale(kFigureScale * 0.8);
    m_windArrow.SetPoints(kWindArrow, static_cast<int>(std::size(kWindArrow)));
    m_windArrow.SetScale(kFigureScale * 0.9);
    ResetBreadcrumbs();
}

// An ms of 0 or less arms the timer for INT_MAX, so the text lasts until it is replaced. The raw
// ms value is kept for GetStatusMessageMs.
void CVelmoraView::ShowStatusMessage(const char* text, int ms)
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    m_statusText = text ? text : "";
    m_statusMs = ms;
    m_statusTimer.Set(ms > 0 ? ms : std::numeric_limits<int>::max());
}

std::string CVelmoraView::GetShownStatusMessage() const
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    return m_statusTimer.IsExpired() ? std::string() : m_statusText;
}

// ReadStatus returns a copy taken under the status lock, because the flow timer's thread writes
// these values.
std::string CVelmoraView::GetStatusMessage() const
{
    return ReadStatus(m_statusText);
}

int CVelmoraView::GetStatusMessageMs() const
{
    return ReadStatus(m_statusMs);
}

// Fields 2 to 4 are formatted only on the user-interface thread, and never from the draw thread. A
// request made while a menu screen is up, or while redraws are held, is dropped rather than
// queued.
void CVelmoraView::RequestRedraw()
{
    // The information panel's fields are the user-interface thread's; other threads only wake
    // the draw thread.
    if (!IsDrawThread() && plat::IsUiThread()) {
        for (int n = 2; n <= 4; ++n)
            FormatDataField(n);
    }
    if (g_Menus.m_nScreen != MENU_NONE || m_redrawHold)
        return;
    m_mapDraw.SetEvent();
}

// The state is checked every 10 ms, so a 100 ms timeout gives about ten checks.
bool CVelmoraView::WaitWhileRendering(int timeoutMs)
{
    STimer timer(timeoutMs);
    while (m_drawState == DRAW_RENDERING) {
        if (timer.IsExpired())
            return false;
        Sleep(kRenderPollMs);
    }
    return true;
}

// A failed compare_exchange_weak reloads `state` with the current word, so the loop checks again
// for RENDERING; a spurious failure just loops again. Any state other than RENDERING, including
// RENDERED and ENDED, is overwritten. The timeout applies only to waiting out a frame in progress.
bool CVelmoraView::AcquireDrawState(bool take, int timeoutMs)
{
    STimer timer(timeoutMs);
    int state = m_drawState;
    for (;;) {
        if (state == DRAW_RENDERING) {
            if (timer.IsExpired())
                return false;
            Sleep(kRenderPollMs);
            state = m_drawState;
            continue;
        }
        // The draw thread may have started a frame since the look: then wait for it.
        if (m_drawState.compare_exchange_weak(state, take ? DRAW_HELD : DRAW_FREE))
            return true;
    }
}

void CVelmoraView::EnableSwathButtons(bool enable)
{
    if (theApp.InputMode != INPUT_TOUCH)
        return;
    // With keypad input the flag is not recorded either.
    m_swathButtonsEnabled = enable;
    for (int id : {kLeftStepButton, kRightStepButton})
        if (CButton* b = GetButton(id))
            b->EnableWindow(enable);
}

void CVelmoraView::ResetSwathButtons()
{
    m_stepDirection = 1;
    UpdateSwathButtonTexts();
}

// An explicit text changes only the left caption and leaves the right caption and its visibility
// alone. Capture state 1 names point A and state 2 names point B. A negative step direction swaps
// the two step captions.
void CVelmoraView::UpdateSwathButtonTexts(const char* text)
{
    if (text) {
        m_leftStepText = text;
        ApplySwathButtonTexts();
        return;
    }
    const int state = g_Swathing.GetCaptureState();
    if (IsCapturingPoint(state)) {
        m_leftStepText = plat::Format("%s %c", g_MsgTable.Get(MSG_VIEW, 2021), static_cast<char>('A' + state - 1));
        m_rightStepShown = false;
        ApplySwathButtonTexts();
        return;
    }
    const std::string left = g_MsgTable.Get(MSG_VIEW, 2022);
    const std::string right = g_MsgTable.Get(MSG_VIEW, 2023);
    m_leftStepText = m_stepDirection < 0 ? right : left;
    m_rightStepText = m_stepDirection < 0 ? left : right;
    // The right button's visibility is turned back on only for touch input; otherwise it keeps
    // whatever state it had.
    if (theApp.InputMode == INPUT_TOUCH)
        m_rightStepShown = true;
    ApplySwathButtonTexts();
}

// Without button windows the captions are still kept, and the getters below report them.
void CVelmoraView::ApplySwathButtonTexts()
{
    if (CButton* left = GetButton(kLeftStepButton))
        left->SetWindowText(m_leftStepText);
    if (CButton* right = GetButton(kRightStepButton)) {
        right->SetWindowText(m_rightStepText);
        right->ShowWindow(m_rightStepShown ? SW_SHOW : SW_HIDE);
    }
}

std::string CVelmoraView::GetSwathButtonText(int id) const
{
    if (id == kLeftStepButton)
        return m_leftStepText;
    if (id == kRightStepButton)
        return m_rightStepText;
    return {};
}

bool CVelmoraView::IsSwathButtonShown(int id) const
{
    // The left button always counts as shown, even while a capture point hides the right one.
    return id == kLeftStepButton || (id == kRightStepButton && m_rightStepShown);
}

// The return value reports only the target navigation; the pending pattern is cleared either way.
bool CVelmoraView::CancelPendingPattern()
{
    const bool cancelled = CancelTargetNavigation();
    g_Swathing.ClearPendingPattern();
    m_returnFlag = false;
    return cancelled;
}

// Reading and writing under the fix lock gives other threads a whole SPosGps, never a half-written
// one.
SPosGps CVelmoraView::GetCurrentFix() const
{
    std::lock_guard<std::mutex> lock(m_fixLock);
    return m_currentFix;
}

void CVelmoraView::SetCurrentFix(const SPosGps& fix)
{
    std::lock_guard<std::mutex> lock(m_fixLock);
    m_currentFix = fix;
}

std::string CVelmoraView::GetLocalAddressText() const
{
    std::lock_guard<std::mutex> lock(m_addressLock);
    return m_localAddressText;
}

std::string CVelmoraView::GetHostNameText() const
{
    std::lock_guard<std::mutex> lock(m_addressLock);
    return m_hostNameText;
}

void CVelmoraView::SetLocalAddressTexts(const std::string& address, const std::string& hostName)
{
    std::lock_guard<std::mutex> lock(m_addressLock);
    m_localAddressText = address;
    m_hostNameText = hostName;
}

int CVelmoraView::ReadLocalAddresses()
{
    SetLocalAddressTexts("", "");
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 0), &data) != 0)
        return -1;
    char hostName[128] = {};
    std::vector<in_addr> addresses;
    if (winsock::gethostname(hostName, sizeof(hostName)) == 0)
        addresses = winsock::gethostbyname(hostName);
    // Winsock is cleaned up once the addresses are in the vector; the formatting that follows
    // makes no socket calls.
    WSACleanup();
    if (addresses.empty())
        return -1;
    char dotted[16] = {};
    if (!inet_ntop(AF_INET, &addresses.front(), dotted, sizeof(dotted)))
        return -1;
    SetLocalAddressTexts(dotted, hostName);
    return 0;
}

bool CVelmoraView::HasDefaultRoute()
{
    std::vector<uint32_t> destinations;
    if (!plat::ReadIpForwardTable(destinations))
        return false;
    for (uint32_t destination : destinations) {
        if (destination == 0)
            return true;
    }
    return false;
}
