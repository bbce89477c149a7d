#include "view/CVelmoraView.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/STimer.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CWnd.h"

IMPLEMENT_DYNCREATE(CVelmoraView, CView)

CVelmoraView* g_pView = nullptr;

namespace {

// How often a wait for the draw thread looks again.
constexpr uint32_t kRenderPollMs = 10;

}  // namespace

// The first map view among the current document's views. A document no frame has given
// views keeps the view registered in g_pView.
CVelmoraView* FindMapView()
{
    CVelmoraDoc* doc = GetActiveDoc();
    if (!AfxGetMainWnd() || !doc)
        return nullptr;
    if (doc->GetViews().empty())
        return g_pView;
    for (CView* view : doc->GetViews())
        if (auto* map = dynamic_cast<CVelmoraView*>(view))
            return map;
    return nullptr;
}

CVelmoraView::CVelmoraView()
{
    ResetSwathButtons();
}

CVelmoraView::~CVelmoraView()
{
    // The document closes as its last view goes and must not reach this one then.
    if (g_pView == this)
        g_pView = nullptr;
}

void CVelmoraView::ShowStatusMessage(const std::string& text, int ms)
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    m_statusText = text;
    m_statusMs = ms;
}

std::string CVelmoraView::GetStatusMessage() const
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    return m_statusText;
}

int CVelmoraView::GetStatusMessageMs() const
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    return m_statusMs;
}

void CVelmoraView::RequestRedraw()
{
    if (g_Menus.m_nScreen != MENU_NONE || m_redrawHold)
        return;
    m_mapDraw.SetEvent();
}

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
    if (theApp.InputMode == INPUT_TOUCH)
        m_swathButtonsEnabled = enable;
}

void CVelmoraView::ResetSwathButtons()
{
    m_stepDirection = 1;
    UpdateSwathButtonTexts();
}

void CVelmoraView::UpdateSwathButtonTexts(const char* text)
{
    if (text) {
        m_leftStepText = text;
        return;
    }
    const int state = g_Swathing.GetCaptureState();
    if (IsCapturingPoint(state)) {
        m_leftStepText = plat::Format("%s %c", g_MsgTable.Get(MSG_VIEW, 2021), static_cast<char>('A' + state - 1));
        m_rightStepShown = false;
        return;
    }
    const std::string left = g_MsgTable.Get(MSG_VIEW, 2022);
    const std::string right = g_MsgTable.Get(MSG_VIEW, 2023);
    m_leftStepText = m_stepDirection < 0 ? right : left;
    m_rightStepText = m_stepDirection < 0 ? left : right;
    if (theApp.InputMode == INPUT_TOUCH)
        m_rightStepShown = true;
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
    return id == kLeftStepButton || (id == kRightStepButton && m_rightStepShown);
}

bool CVelmoraView::CancelTargetNavigation()
{
    if (!g_pDoc || g_pDoc->GetNavMode() == NAV_NONE)
        return false;
    g_pDoc->SetNavMode(NAV_NONE);
    g_pDoc->m_targetNumber = -1;
    g_pDoc->SetTargetName("");
    g_pDoc->m_targetFlag = false;
    return true;
}

bool CVelmoraView::CancelPendingPattern()
{
    const bool cancelled = CancelTargetNavigation();
    g_Swathing.ClearPendingPattern();
    m_returnFlag = false;
    return cancelled;
}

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
