/*
 * Drives the cab lightbar, of either model, through the CPPIO port. Every command passes through
 * Out, which drops commands that belong to the other model. Public methods take m_lock, which
 * nested calls take again, so it must allow re-entry by the same thread. While m_busy is raised
 * they skip output, and they copy bars and texts to the on-screen lightbar on the user-interface
 * thread. Guidance turns cross-track and heading error into bar indices using the map view's
 * thresholds. The splash runs on its own thread and sleeps through Pause, which EndSplash can cut
 * short.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "view/CLightbar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/SGps.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/CWinThread.h"
#include "platform/ui/UiThreadCall.h"
#include "ui/TimedMessage.h"
#include "view/CPPIO.h"
#include "view/CVelmoraView.h"
#include "view/DVirtualLightbar.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"

// The global instance, bound to g_PPIO; its destructor runs EndSplash at static teardown.
CLightbar g_Lightbar(g_PPIO);

namespace {

// Which lightbar a command is for; a command of one model is never sent to the other.
enum class Model { Both, Ostra, Z3 };
// An inclusive range of command numbers and the model it belongs to. Commands outside every range
// go to both models.
struct CommandRange {
    int first;
    int last;
    Model model;
};
constexpr CommandRange kCommandModels[] = {
    {2, 9, Model::Ostra},     // display characters
    {16, 23, Model::Ostra},   // display decimal points
    {68, 72, Model::Ostra},   // arrows, status LEDs ('D' to 'H')
    {80, 83, Model::Z3},      // text position and character, bar positions ('P' to 'S')
    {87, 93, Model::Z3},      // LED colour, LEDs on and off ('W' to ']')
    {108, 108, Model::Z3},    // text decimal point ('l')
    {110, 110, Model::Z3},    // update ('n')
};

Model ModelOf(int command)
{
    for (const CommandRange& r : kCommandModels)
        if (command >= r.first && command <= r.last)
            return r.model;
    return Model::Both;
}

// Bars: the upper bar shows the cross-track, the lower the heading.
constexpr int kUpperBar = 0;
// Bars are addressed by command 0 (upper) and 1 (lower). The values below are the codes sent with
// them.
constexpr int kLowerBar = 1;
constexpr int kBarCentre = 0;  // the centre LED only
constexpr int kBarWhole = 31;
constexpr int kBarBlank = 34;
// Indicator slots 0..3 are indicators 0, 3, 4 and 5; their off commands (on is one more).
constexpr int kIndicatorOff[4] = {36, 38, 32, 34};
constexpr int kSolidOff[2] = {64, 66};  // upper, lower; on is one more
constexpr int kDisplayModeCommand = 'T';
constexpr int kBrightnessCommand = 'U';
constexpr int kDisplayTestCommand = 'V';
constexpr int kAutoDimCommand = 'o';

// Z3 bar ranges: index 21 (cross-track) and 17 (heading) are the centre, value 64.
constexpr int kZ3XTrackMax = 42;
// A Z3 bar command sends base plus index. Cross-track index 21 gives 43+21 = 64 and heading index
// 17 gives 47+17 = 64, which is the centre value.
constexpr int kZ3XTrackBase = 43;
constexpr int kZ3HeadingMax = 34;
constexpr int kZ3HeadingBase = 47;
// Ostra bar indices run from 0 to 30, with 15 as the centre; OstraBarCode maps them to codes.
constexpr int kOstraBarMax = 30;
constexpr int kZ3XTrackThresholds = 21;
constexpr int kZ3HeadingThresholds = 17;
constexpr int kOstraThresholds = 15;
// The Z3's edge-warning LEDs (group 12), its colour LED and its two status LEDs.
constexpr int kEdgeFirstLed = 82;
constexpr int kEdgeLastLed = 100;
constexpr int kColourLed = 102;
constexpr int kStatusLeds[2] = {104, 109};
// Z3 text windows: write position, width, decimal-point offset, right-aligned.
struct Z3Window {
    int position;
    int width;
    int pointOffset;
    bool right;
};
constexpr Z3Window kZ3Windows[4] = {{0, 4, 0, false}, {20, 3, 4, true}, {35, 3, 7, false}, {50, 4, 10, true}};
constexpr int kZ3LineWidth = 7;
// What the on-screen lightbar copies of a Z3 text window.
constexpr size_t kOnScreenChars = 6;
constexpr int kZ3SecondLine = 35;
// The response curve: weight of its steep part, which nothing in the program sets.
constexpr double kCurveFactor = 0.0;
// ShowOstraText sends an unchanged text again only after this many skipped calls.
constexpr int kOstraRepeat = 25;
constexpr int kDisplayTestMs = 5000;
constexpr int kSplashBusyMessageMs = 4000;

// The Ostra's 7-segment codes, A to Z.
constexpr uint8_t kLetterCodes[26] = {0x77, 0x7C, 0x58, 0x5E, 0x79, 0x71, 0x6F, 0x76, 0x10, 0x1E, 0x75, 0x38, 0x37,
                                      0x54, 0x5C, 0x73, 0x67, 0x50, 0x6D, 0x78, 0x1C, 0x1C, 0x3E, 0x76, 0x6E, 0x5B};
// Indexed by the character's offset; OstraSegmentCode folds lower case to upper case before it
// indexes the letters.
constexpr uint8_t kDigitCodes[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x67};

// The self-test's step table: both bars blank, the upper bar swept, blank, the lower swept, blank.
std::pair<int, int> SelfTestPair(int step)
{
    // Steps 2 to 32 sweep OstraBarCode(0 to 30) over the upper bar, and steps 34 to 64 do the same
    // on the lower bar. For example, step 17 gives index 15, which is code 0, the centre. Step 65
    // and beyond blank the lower bar.
    if (step == 0)
        return {kUpperBar, kBarBlank};
    if (step == 1)
        return {kLowerBar, kBarBlank};
    if (step <= 32)
        return {kUpperBar, CLightbar::OstraBarCode(step - 2)};
    if (step == 33)
        return {kUpperBar, kBarBlank};
    if (step <= 64)
        return {kLowerBar, CLightbar::OstraBarCode(step - 34)};
    return {kLowerBar, kBarBlank};
}

// The on-screen lightbar's pattern mark off and its centre LED lit.
void ShowCentreWithoutMark(DVirtualLightbar& bar)
{
    bar.SetPatternMark(false);
    bar.SetLedIndex(DVirtualLightbar::kCentreLed);
}

std::string Trimmed(const std::string& text)
{
    const char* space = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A character for the Z3's text: 7-bit, anything else a space.
int Z3Char(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u > 0x7E ? ' ' : u;
}

}  // namespace

// Keeps a pointer to the port, which must outlive the lightbar.
CLightbar::CLightbar(CPPIO& port) : m_port(&port) {}

CLightbar::~CLightbar()
{
    // Stops and joins any splash thread before the members go away.
    EndSplash();
}

bool CLightbar::IsZ3() const
{
    return theApp.IsZ3Lightbar();
}

int CLightbar::Slot(int indicator)
{
    // Only indicators 0, 3, 4 and 5 have slots. Anything else gives -1, which setters ignore and
    // IsIndicatorOn reads as off.
    switch (indicator) {
    case 0: return 0;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return -1;
    }
}

int CLightbar::GetLedNumber(int group, int index)
{
    // Groups 11 to 17 start at fixed LED numbers, so group 13 index 2 gives 103. Any other group
    // returns the index unchanged.
    switch (group) {
    case 11: return 45 + index;
    case 12: return 82 + index;
    case 13: return 101 + index;
    case 14: return 104 + index;
    case 15: return 107 + index;
    case 16: return 110 + index;
    case 17: return 112 + index;
    default: return index;
    }
}

int CLightbar::OstraBarCode(int index)
{
    // Index 0 to 14 gives codes 30 down to 16, index 15 gives 0 (the centre), and index 16 to 30
    // gives 1 to 15. For example, index 3 gives 27 and index 20 gives 5.
    if (index < 15)
        return 30 - index;
    return index == 15 ? 0 : index - 15;
}

int CLightbar::OstraSegmentCode(char c)
{
    // Digits come from the digit table and letters from the letter table. A few symbols have their
    // own codes, and anything else, space included, gives 0.
    if (c >= '0' && c <= '9')
        return kDigitCodes[c - '0'];
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return kLetterCodes[c - 'A'];
    switch (c) {
    case '-': return 0x40;
    case '_': return 0x08;
    case '@': return 0x4A;
    default: return 0x00;
    }
}

bool CLightbar::Out(int command, int value, bool queued)
{
    // Returns false without sending when the command belongs to the other model. OutW relies on
    // this to skip its 100 ms wait.
    const Model model = ModelOf(command);
    if (model != Model::Both && (model == Model::Z3) != IsZ3())
        return false;
    m_port->Send(command, static_cast<unsigned>(value), queued);
    return true;
}

void CLightbar::Wait100()
{
    m_port->Wait(100);
}

void CLightbar::OutW(int command, int value)
{
    if (Out(command, value, false))
        Wait100();
}

void CLightbar::Update(int value)
{
    OutW('n', value);
}

void CLightbar::SendZ3Update(int kind)
{
    // Takes the lock itself; Update assumes the caller already holds it.
    Lock lock(m_lock);
    Update(kind);
}

bool CLightbar::Pause(Lock& lock, uint32_t ms)
{
    // Releases m_lock for the wait so other callers can use the lightbar, and takes it back before
    // returning. The result is false once EndSplash has set m_stopping. The condition variable
    // lets EndSplash end a wait early, while a test hook sleeps the whole time and only checks the
    // flag afterwards.
    lock.unlock();
    bool going;
    if (m_sleepHook) {
        m_sleepHook(ms);
        std::lock_guard pause(m_pauseLock);
        going = !m_stopping;
    } else {
        std::unique_lock pause(m_pauseLock);
        going = !m_pauseWake.wait_for(pause, std::chrono::milliseconds(ms), [this] { return m_stopping; });
    }
    lock.lock();
    return going;
}

void CLightbar::SelfTestPause(Lock& lock, uint32_t ms)
{
    // Unlike Pause, this waits through the port, and a stop request does not end it.
    lock.unlock();
    if (m_sleepHook)
        m_sleepHook(ms);
    else
        m_port->Pause(ms);
    lock.lock();
}

int CLightbar::Initialize()
{
    Lock lock(m_lock);
    // With the on-screen lightbar enabled, the self-test is switched off.
    if (LB_VBL)
        m_selfTest = false;
    // Samples the response curve at (i+1)/16, so point 0 is at 0.0625.
    for (int i = 0; i < kResponsePoints; ++i)
        m_response[i] = g_KorMath.dLBCurve((i + 1) / 16.0, BreakPoint, kCurveFactor);
    // Arrows on: ShowZ3Text stores windows 1 and 2 empty and SendZ3Windows skips them.
    m_arrows = 1;
    return 0;
}

void CLightbar::Control(int kind, int value)
{
    // Kind 0 resets brightness to 20 and records it in Z3_Intensity. Kinds outside 0 to 5 are
    // ignored. Kind 3 blocks for the whole display test.
    switch (kind) {
    case 0:
        SetBrightness(20);
        Z3_Intensity = 20;
        break;
    case 1:
        SetBrightness(value);
        break;
    case 2:
        SetDisplayMode(value);
        break;
    case 3:
        RunDisplayTest();
        break;
    case 4:
        StartSplash();
        break;
    case 5:
        SetAutoDim();
        break;
    default:
        break;
    }
}

int CLightbar::IndexBy(const float* thresholds, int count, double magnitude, bool up, int centre) const
{
    // Finds the first threshold at or above the magnitude and steps that many LEDs up or down from
    // the centre. Returns -1 when the magnitude is past every threshold. For example, thresholds
    // {0.1, 0.3, 0.6} with magnitude 0.2, going up from centre 3, give index 4.
    for (int i = 0; i < count; ++i)
        if (thresholds[i] >= magnitude)
            return up ? centre + i : centre - i;
    return -1;
}

int CLightbar::GetXTrackIndex(double crossTrack) const
{
    return XTrackIndexBy(crossTrack, IsZ3() ? kZ3XTrackThresholds : kOstraThresholds);
}

int CLightbar::GetOnScreenIndex(double crossTrack) const
{
    // Without the on-screen lightbar the index is 0.
    if (!LB_VBL)
        return 0;
    return XTrackIndexBy(crossTrack, kOstraThresholds);
}

int CLightbar::XTrackIndexBy(double crossTrack, int count) const
{
    const int centre = count;
    CVelmoraView* view = g_pView;
    // With no view there are no thresholds, so the bar stays at the centre.
    if (!view)
        return centre;
    double a = std::fabs(crossTrack);
    CVelmoraDoc* doc = g_pDoc;
    // The magnitude is scaled by LB_Desense_Value percent only while nothing is navigated and
    // point A is being captured. For example, a value of 50 halves it.
    if ((!doc || doc->GetNavMode() == NAV_NONE) && LB_Desense_Factor &&
        g_Swathing.GetCaptureState() == CAPTURE_POINT_A)
        a = a * LB_Desense_Value / 100.0;
    // The side comes from the view's signed distance, whatever the caller passed.
    const double side = view->m_crossTrack;
    float thresholds[CVelmoraView::kLedXTrackCount];
    for (int i = 0; i < count; ++i)
        thresholds[i] = view->m_ledXTrack[i];
    const int index = IndexBy(thresholds, count, a, side >= 0.0, centre);
    if (index >= 0)
        return index;
    // Past the last threshold the bar pins at the end for the view's side. That is 2*count on the
    // positive side and 0 otherwise, so 30 or 0 for the Ostra.
    return side > 0.0 ? 2 * centre : 0;
}

void CLightbar::FeedOnScreen(std::function<void(DVirtualLightbar&)> feed)
{
    if (!LB_VBL)
        return;
    // The window is looked up when the feed runs: one closed meanwhile is skipped.
    auto show = [feed = std::move(feed)] {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (DVirtualLightbar* onScreen = frame ? frame->GetVirtualLightbar() : nullptr)
            feed(*onScreen);
    };
    // Runs at once on the user-interface thread. From any other thread it is queued, so the screen
    // catches up later than the cab lightbar.
    if (plat::IsUiThread())
        show();
    else
        plat::QueueOnUiThread(std::move(show));
}

void CLightbar::FeedOnScreenText(bool left, const std::string& text)
{
    // An empty text shows as four dashes.
    FeedOnScreen([left, shown = text.empty() ? std::string("----") : text](DVirtualLightbar& onScreen) {
        if (left)
            onScreen.SetLeftText(shown);
        else
            onScreen.SetRightText(shown);
    });
}

int CLightbar::GetHeadingIndex(double headingError) const
{
    const bool z3 = IsZ3();
    const int count = z3 ? kZ3HeadingThresholds : kOstraThresholds;
    const int centre = count;
    CVelmoraView* view = g_pView;
    if (!view)
        return centre;
    // Values of w above 180 are moved down by 360, so a is the smaller angle either way.
    double w = WrapDegrees360(-headingError);
    if (w > 180.0)
        w -= 360.0;
    const double a = std::fabs(w);
    float thresholds[CVelmoraView::kLedHdgAngCount];
    for (int i = 0; i < count; ++i)
        thresholds[i] = view->m_ledHdgAng[i];
    // The heading bar runs the other way round from the cross-track bar.
    const int index = IndexBy(thresholds, count, a, headingError < 0.0, centre);
    if (index >= 0)
        return index;
    // Past the last threshold, a positive or zero error pins index 0 and a negative error pins
    // 2*count.
    return headingError >= 0.0 ? 0 : 2 * centre;
}

void CLightbar::ForceBars()
{
    Lock lock(m_lock);
    // No clamped index equals -2, so the next SetXTrackBar and SetHeadingBar calls always send.
    m_lastXTrack = -2;
    m_lastHeading = -2;
}

void CLightbar::SetXTrackBar(int index)
{
    Lock lock(m_lock);
    const bool z3 = IsZ3();
    // The index is clamped to the model's range. It is sent only when it changed and guidance
    // output for that bar is on.
    index = std::clamp(index, 0, z3 ? kZ3XTrackMax : kOstraBarMax);
    if (index == m_lastXTrack || !m_guidanceOutput[0])
        return;
    m_lastXTrack = index;
    if (z3) {
        // The Z3 gets a queued bar command, then update 3; the Ostra gets its bar code.
        Out('R', kZ3XTrackBase + index, true);
        Update(3);
    } else {
        Out(kUpperBar, OstraBarCode(index), true);
    }
}

void CLightbar::SetHeadingBar(int index)
{
    Lock lock(m_lock);
    // Once the pattern is done, the heading bar stays frozen.
    if (m_patternState == LBPS_DONE)
        return;
    const bool z3 = IsZ3();
    index = std::clamp(index, 0, z3 ? kZ3HeadingMax : kOstraBarMax);
    if (index == m_lastHeading || !m_guidanceOutput[1])
        return;
    m_lastHeading = index;
    if (z3) {
        Out('S', kZ3HeadingBase + index, true);
        Update(3);
    } else {
        Out(kLowerBar, OstraBarCode(index), true);
    }
}

int CLightbar::ShowGuidance(double crossTrack, double headingError, bool force)
{
    Lock lock(m_lock);
    // Returns -1 when skipped. That happens while busy or without a view, and, unless forced,
    // during a self-test, with a stopped port, without a valid fix, or in the start and point
    // states.
    if (m_busy > 0)
        return -1;
    if (!force) {
        SGps* gps = theApp.g_pGps.load();
        const int state = m_patternState;
        if (m_selfTest || !m_port->IsRunning() || !gps || !gps->IsFixValid() || state == LBPS_START ||
            state == LBPS_POINT)
            return -1;
    }
    // Without the view there are no thresholds to place the bars by.
    if (!g_pView)
        return -1;
    // The on-screen bar always uses the 15-threshold scale: a Z3 gets a separate on-screen index,
    // while the Ostra reuses its cross-track index.
    const int onScreen = IsZ3() ? GetOnScreenIndex(crossTrack) : GetXTrackIndex(crossTrack);
    FeedOnScreen([onScreen](DVirtualLightbar& bar) { bar.SetLedIndex(onScreen); });
    m_guidanceOutput[0] = true;
    m_guidanceOutput[1] = true;
    SetXTrackBar(GetXTrackIndex(crossTrack));
    // The heading error is scaled by the same percentage whenever point A is being captured,
    // whatever the navigation mode.
    if (LB_Desense_Factor && g_Swathing.GetCaptureState() == CAPTURE_POINT_A)
        headingError *= LB_Desense_Value / 100.0;
    SetHeadingBar(GetHeadingIndex(headingError));
    return 0;
}

void CLightbar::ShowHeadingOnly(double headingError)
{
    Lock lock(m_lock);
    // The heading index drives both bars, clamped to each bar's range and subject to each bar's
    // output flag.
    const int index = GetHeadingIndex(headingError);
    SetXTrackBar(index);
    SetHeadingBar(index);
}

void CLightbar::Refresh()
{
    Lock lock(m_lock);
    const int state = m_patternState;
    if (m_selfTest || !m_port->IsRunning() || state == LBPS_START || state == LBPS_POINT)
        return;
    // Makes the next guidance call resend both bars. It then replays each indicator from m_lit as
    // the off command plus 1 when lit; for example, m_lit[2] is indicator 4, which sends 32 or 33.
    ForceBars();
    Out(32 + m_lit[2], 0, false);
    Out(34 + m_lit[3], 0, false);
    Out(36 + m_lit[0], 0, false);
    Out(38 + m_lit[1], 0, false);
    if (g_pDoc) {
        ApplyBarSolid(4, LB_Upper_Bar_Solid != 0, false);
        ApplyBarSolid(5, LB_Lower_Bar_Solid != 0, false);
    }
}

void CLightbar::ShowNoFix(bool noFix)
{
    Lock lock(m_lock);
    if (m_busy > 0)
        return;
    // Acts only on a change of state. Entering no-fix lights the upper centre, blanks the lower
    // bar and lights indicator 4. Leaving it turns indicator 4 off and blanks the upper bar.
    if (noFix && !m_noFix) {
        Out(kUpperBar, kBarCentre, true);
        Out(kLowerBar, kBarBlank, true);
        SetIndicatorOn(4, false);
        m_noFix = true;
        ForceBars();
    } else if (!noFix && m_noFix) {
        m_noFix = false;
        SetIndicatorOff(4, false);
        Out(kUpperBar, kBarBlank, true);
    }
}

bool CLightbar::IsNoFixShown() const
{
    Lock lock(m_lock);
    return m_noFix;
}

void CLightbar::SetPatternState(int state)
{
    Lock lock(m_lock);
    // The state is always stored, but while busy it is not shown, so a test or splash is not
    // overwritten.
    m_patternState = state;
    if (m_busy > 0)
        return;
    ShowPatternState(state);
}

void CLightbar::ShowPatternState(int state)
{
    // The caller holds m_lock. Forced guidance at zero puts both bars at the centre before the
    // state's own marks are drawn.
    const bool z3 = IsZ3();
    switch (state) {
    case LBPS_IDLE:
        FeedOnScreen(ShowCentreWithoutMark);
        ClearIndicators();
        if (z3) {
            SetDisplayMode(2);
            Update(LB_Center_LEDS ? 7 : 8);
        }
        ForceBars();
        ShowGuidance(0.0, 0.0, true);
        break;
    case LBPS_START:
        ForceBars();
        ShowGuidance(0.0, 0.0, true);
        SetBarSpecial(4, true, true);
        SetBarSpecial(5, false, true);
        ClearIndicators();
        break;
    case LBPS_POINT:
        FeedOnScreen([](DVirtualLightbar& bar) { bar.SetPatternMark(true); });
        SetBarSpecial(5, false, true);
        SetIndicatorOn(4, true);
        // The Z3 waits 100 ms before the whole-bar command.
        if (z3)
            Wait100();
        Out(kUpperBar, kBarWhole, false);
        break;
    case LBPS_DONE:
        FeedOnScreen(ShowCentreWithoutMark);
        SetIndicatorOff(4, false);
        SetBarSpecial(4, false, true);
        SetIndicatorOn(5, true);
        if (z3)
            Wait100();
        Out(kLowerBar, kBarWhole, false);
        break;
    default:
        break;
    }
}

void CLightbar::SetIndicator(int indicator, bool on, bool queued)
{
    Lock lock(m_lock);
    const int slot = Slot(indicator);
    if (m_busy > 0 || slot < 0)
        return;
    m_lit[static_cast<size_t>(slot)] = on;
    // Sends the slot's off command, plus 1 for on. For example, indicator 4 is slot 2, which sends
    // 32 for off and 33 for on.
    Out(kIndicatorOff[slot] + (on ? 1 : 0), 0, queued);
}

void CLightbar::SetIndicatorOn(int indicator, bool queued)
{
    SetIndicator(indicator, true, queued);
}

void CLightbar::SetIndicatorOff(int indicator, bool queued)
{
    SetIndicator(indicator, false, queued);
}

bool CLightbar::IsIndicatorOn(int indicator) const
{
    Lock lock(m_lock);
    const int slot = Slot(indicator);
    return slot >= 0 && m_lit[static_cast<size_t>(slot)];
}

void CLightbar::ClearIndicators()
{
    Lock lock(m_lock);
    if (m_busy > 0)
        return;
    // Also turns the Z3 colour LED off; on the Ostra, SetColourLeds returns at once.
    SetIndicatorOff(4, false);
    SetIndicatorOff(5, false);
    SetColourLeds(false, 0, 0, 0);
}

void CLightbar::ApplyBarSolid(int bar, bool solid, bool queued)
{
    // Bar 4 is the upper bar and bar 5 the lower. Callers hold m_lock. ForceBars makes the next
    // guidance call resend over the new style.
    if (bar != 4 && bar != 5)
        return;
    m_barSolid[bar - 4] = solid;
    Out(kSolidOff[bar - 4] + (solid ? 1 : 0), 0, queued);
    ForceBars();
}

void CLightbar::SetBarSolid(int bar, bool queued)
{
    Lock lock(m_lock);
    if (m_busy == 0)
        ApplyBarSolid(bar, true, queued);
}

void CLightbar::ClearBarSolid(int bar, bool queued)
{
    Lock lock(m_lock);
    if (m_busy == 0)
        ApplyBarSolid(bar, false, queued);
}

bool CLightbar::IsBarSolid(int bar) const
{
    Lock lock(m_lock);
    return (bar == 4 || bar == 5) && m_barSolid[bar - 4];
}

void CLightbar::SetBarSpecial(int bar, bool centre, bool queued)
{
    Lock lock(m_lock);
    if (m_busy > 0 || (bar != 4 && bar != 5))
        return;
    // Bar 4 maps to the upper bar command and bar 5 to the lower one, with the centre or blank
    // code.
    Out(bar == 4 ? kUpperBar : kLowerBar, centre ? kBarCentre : kBarBlank, queued);
}

void CLightbar::WriteZ3Line(int line, int position, const std::string& text)
{
    Out('P', 0, false);
    Out('P', line == 1 ? position + kZ3SecondLine : position, false);
    for (size_t i = 0; i < text.size() && i < kZ3LineWidth; ++i)
        Out('Q', Z3Char(text[i]), false);
}

void CLightbar::ShowArrow(int side, bool on, bool queued)
{
    Lock lock(m_lock);
    if (m_busy > 0 || (side != 0 && side != 1))
        return;
    // The Ostra uses 'D'/'E' for side 0 and 'F'/'G' for side 1, and remembers the state.
    if (!IsZ3()) {
        m_ostraArrow[side] = on;
        Out(side == 0 ? (on ? 'D' : 'E') : (on ? 'F' : 'G'), 0, queued);
        return;
    }
    // The Z3 draws arrows as text in windows 1 and 2, and draws nothing while arrows are off.
    // Showing one side blanks the other.
    if (!m_arrows)
        return;
    if (side == 0) {
        WriteZ3Line(0, 20, on ? " < " : "   ");
        if (on)
            WriteZ3Line(1, 0, "   ");
    } else {
        if (on)
            WriteZ3Line(0, 20, "   ");
        WriteZ3Line(1, 0, on ? " > " : "   ");
    }
    Update(2);
}

void CLightbar::SetColour(int red, int green, int blue)
{
    // Each component is followed by a 100 ms wait, but only when it was sent.
    OutW('W', red);
    OutW('X', green);
    OutW('Y', blue);
}

void CLightbar::SetStatusLed(int led, bool on, bool queued)
{
    Lock lock(m_lock);
    if (m_busy > 0)
        return;
    // The Ostra sends 'H' with 2*(led-1) for on and one more for off, so led 3 on gives 4. The Z3
    // ignores led and sets or clears both status LEDs in blue.
    if (!IsZ3()) {
        if (led >= 1 && led <= 4)
            Out('H', 2 * (led - 1) + (on ? 0 : 1), queued);
        return;
    }
    SetColour(0, 0, 127);
    for (int number : kStatusLeds)
        Out(on ? 'Z' : '[', number, false);
    Update(3);
}

void CLightbar::SetEdgeWarningOn()
{
    Lock lock(m_lock);
    if (m_busy > 0)
        return;
    if (!IsZ3()) {
        SetIndicatorOn(0, false);
        SetIndicatorOn(3, false);
        return;
    }
    // Sets red, then sends '\\' and then 'Z' to LEDs 82 to 100, with an update after each pass.
    // The Ostra lights indicators 0 and 3 instead.
    SetColour(127, 0, 0);
    for (int led = kEdgeFirstLed; led <= kEdgeLastLed; ++led)
        Out('\\', led, false);
    Update(3);
    for (int led = kEdgeFirstLed; led <= kEdgeLastLed; ++led)
        Out('Z', led, false);
    Update(3);
}

void CLightbar::SetEdgeWarningOff()
{
    Lock lock(m_lock);
    if (m_busy > 0)
        return;
    if (!IsZ3()) {
        SetIndicatorOff(0, false);
        SetIndicatorOff(3, false);
        return;
    }
    for (int led = kEdgeFirstLed; led <= kEdgeLastLed; ++led)
        Out(']', led, false);
    Update(3);
    for (int led = kEdgeFirstLed; led <= kEdgeLastLed; ++led)
        Out('[', led, false);
    Update(3);
}

void CLightbar::SetColourLeds(bool on, int red, int green, int blue)
{
    Lock lock(m_lock);
    if (m_busy > 0 || !IsZ3())
        return;
    // The colour is sent only when some component is above 0. Turning the LED off sends commands
    // only if it was on.
    if (on) {
        if (red + green + blue > 0) {
            SetColour(red, green, blue);
            Out('Z', kColourLed, false);
        }
        Out('\\', kColourLed, false);
    } else if (m_colourLed) {
        Out('[', kColourLed, false);
        Out(']', kColourLed, false);
    }
    m_colourLed = on;
    Update(3);
}

bool CLightbar::IsColourLedOn() const
{
    Lock lock(m_lock);
    return m_colourLed;
}

void CLightbar::ShowText(int display, const std::string& text)
{
    Lock lock(m_lock);
    if (m_busy > 0)
        return;
    if (IsZ3())
        ShowZ3Text(display, text);
    else
        ShowOstraText(display, text);
}

void CLightbar::ShowOstraText(int display, const std::string& text)
{
    // Only displays 0 and 3 exist.
    if (display != 0 && display != 3)
        return;
    OstraDisplay& d = m_ostra[display == 0 ? 0 : 1];
    const std::string head = text.substr(0, 5);
    // An unchanged text goes out again only after 26 calls that sent nothing.
    if (head == d.last && d.repeat-- >= 0)
        return;
    // Dots take no cell of their own: the first dot after a character puts the point on that cell.
    // Characters past the fourth are dropped. For example, "12.5" fills the cells with 1, 2, 5 and
    // a space, with the point on cell 1.
    char shown[4] = {' ', ' ', ' ', ' '};
    int count = 0;
    int point = -1;
    for (char c : text) {
        if (c == '.') {
            if (count > 0 && point < 0)
                point = count - 1;
            continue;
        }
        if (count == 4)
            break;
        shown[count++] = c;
    }
    std::string onScreen(shown, 4);
    if (point >= 0)
        onScreen.insert(static_cast<size_t>(point) + 1, 1, '.');
    FeedOnScreenText(display == 0, onScreen);
    const int characterBase = display == 0 ? 2 : 6;
    // Each character code is sent twice.
    for (int i = 0; i < 4; ++i) {
        const int code = OstraSegmentCode(shown[i]);
        Out(characterBase + i, code, true);
        Out(characterBase + i, code, true);
    }
    const int pointBase = display == 0 ? 16 : 20;
    // The old point is cleared when it moves or disappears.
    if (d.point >= 0 && (d.point != point || point < 0))
        Out(pointBase + d.point, 0, true);
    if (point >= 0)
        Out(pointBase + point, 1, true);
    d.point = point;
    d.last = head;
    d.repeat = kOstraRepeat;
}

void CLightbar::ShowZ3Text(int window, const std::string& text)
{
    // The text is stored trimmed. Only window 3 sends anything, so callers write windows 0 to 2
    // before window 3.
    if (m_selfTest || window < 0 || window > 3)
        return;
    const std::string trimmed = Trimmed(text);
    if (window == 1 || window == 2)
        m_windows[window] = m_arrows ? std::string() : trimmed;
    else
        m_windows[window] = trimmed;
    if (window == 0)
        FeedOnScreenText(true, trimmed.substr(0, kOnScreenChars));
    if (window == 3) {
        FeedOnScreenText(false, trimmed.substr(0, kOnScreenChars));
        SendZ3Windows();
    }
}

void CLightbar::SendZ3Windows()
{
    for (int w = 0; w < 4; ++w) {
        if ((w == 1 || w == 2) && m_arrows)
            continue;
        const Z3Window& layout = kZ3Windows[w];
        std::string text = m_windows[w];
        const size_t dot = text.find('.');
        // Window 0 is shown without its dots, and its point column comes from the dot's place in
        // the stored text.
        if (w == 0)
            text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
        text = text.substr(0, static_cast<size_t>(layout.width));
        // Window 2 is three characters wide but written as four.
        const int cells = w == 2 ? 4 : layout.width;
        const int pad = cells - static_cast<int>(text.size());
        Out('P', layout.position, false);
        if (layout.right)
            for (int i = 0; i < pad; ++i)
                Out('Q', ' ', false);
        for (char c : text)
            Out('Q', Z3Char(c), false);
        if (!layout.right)
            for (int i = 0; i < pad; ++i)
                Out('Q', ' ', false);
        const std::string& marked = w == 0 ? m_windows[0] : text;
        const size_t p = w == 0 ? dot : marked.find('.');
        // A point is shown only after the first character and within the window width, and
        // column*5 is sent. For example, window 3 holding "1.5" has the dot at 1, offset 10 and
        // right-alignment padding 4-3 = 1, so the column is 12 and the value 60.
        if (p != std::string::npos && p > 0 && p < static_cast<size_t>(layout.width)) {
            int column = static_cast<int>(p) + layout.pointOffset;
            if (layout.right)
                column += layout.width - static_cast<int>(text.size());
            Out('l', column * 5, false);
        }
    }
    Update(2);
}

void CLightbar::ClearAllDisplays(bool queued)
{
    Lock lock(m_lock);
    // Resets arrows, status LEDs and both bars, then sends 0 to every Ostra character, point and
    // indicator-off command. Z3-only commands are dropped by Out.
    Out('E', 0, queued);
    Out('G', 0, queued);
    for (int value : {1, 3, 5, 7})
        Out('H', value, queued);
    Out(kUpperBar, kBarBlank, queued);
    Out(kLowerBar, kBarBlank, queued);
    for (int command : {2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20, 21, 22, 23, 32, 34, 36, 38})
        Out(command, 0, queued);
}

void CLightbar::SetDisplayMode(int mode)
{
    Lock lock(m_lock);
    int value;
    // Mode 0 sends 1, mode 1 sends 0 and mode 2 sends 2; any other mode is ignored.
    switch (mode) {
    case 0: value = 1; break;
    case 1: value = 0; break;
    case 2: value = 2; break;
    default: return;
    }
    Out(kDisplayModeCommand, value, false);
    ForceBars();
    Update(4);
}

void CLightbar::SetBrightness(int level)
{
    Lock lock(m_lock);
    // Clamped to the allowed range. Setting brightness by hand turns auto-dim off.
    level = std::clamp(level, kMinBrightness, kMaxBrightness);
    Out(kBrightnessCommand, level, false);
    m_brightness = level;
    m_autoDim = false;
}

void CLightbar::RunDisplayTest()
{
    Lock lock(m_lock);
    // m_busy holds off other output for the five-second test. Pause releases m_lock meanwhile, so
    // those calls return early instead of waiting. The calling thread is blocked for the whole
    // test.
    ++m_busy;
    SetDisplayMode(2);
    Out(kDisplayTestCommand, 0, false);
    Update(2);
    Pause(lock, kDisplayTestMs);
    SetDisplayMode(2);
    --m_busy;
}

void CLightbar::SetAutoDim()
{
    Lock lock(m_lock);
    ++m_busy;
    Out(kAutoDimCommand, 0, false);
    m_autoDim = true;
    --m_busy;
}

void CLightbar::StartSplash()
{
    Lock lock(m_lock);
    // When busy or already running, a four-second notice is shown after unlocking, because
    // ShowTimedMessage blocks.
    if (m_busy > 0 || m_splashRunning) {
        lock.unlock();
        ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 31711), PickDayNightEntry(MessageColours, 2),
                         PickDayNightEntry(MessageColours, 3), kSplashBusyMessageMs, false);
        return;
    }
    // A thread left over from an earlier splash is joined and deleted before a new one starts.
    if (m_splashThread) {
        WaitForSingleObject(m_splashThread->m_hThread, INFINITE);
        delete m_splashThread;
        m_splashThread = nullptr;
    }
    m_splashRunning = true;
    // Created suspended so m_bAutoDelete can be cleared first; the thread object is then deleted
    // only by this class.
    m_splashThread = AfxBeginThread(SplashThread, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_splashThread) {
        m_splashRunning = false;
        return;
    }
    m_splashThread->m_bAutoDelete = false;
    m_splashThread->ResumeThread();
}

void CLightbar::EndSplash()
{
    {
        // Sets m_stopping under m_pauseLock and wakes Pause. The thread is then joined outside
        // m_lock, because the splash needs m_lock to finish. The flag is cleared afterwards so
        // later pauses wait normally.
        std::lock_guard pause(m_pauseLock);
        m_stopping = true;
    }
    m_pauseWake.notify_all();
    CWinThread* thread;
    {
        Lock lock(m_lock);
        thread = m_splashThread;
        m_splashThread = nullptr;
    }
    if (thread) {
        WaitForSingleObject(thread->m_hThread, INFINITE);
        delete thread;
    }
    std::lock_guard pause(m_pauseLock);
    m_stopping = false;
}

uint32_t CLightbar::SplashThread(void* param)
{
    static_cast<CLightbar*>(param)->RunSplash();
    return 0;
}

void CLightbar::RunSplash()
{
    Lock lock(m_lock);
    // Waits 500 ms before raising m_busy; a stop during that wait means nothing is drawn.
    bool going = Pause(lock, 500);
    ++m_busy;
    // Once any pause reports a stop, going stays false and every later step is skipped.
    auto pause = [&](uint32_t ms) { return going = going && Pause(lock, ms); };
    auto lightEach = [&](int first, int last, int command, uint32_t ms) {
        for (int led = first; led <= last && going; ++led) {
            Out(command, led, false);
            Update(3);
            if (ms)
                pause(ms);
        }
    };
    if (going) {
        SetDisplayMode(2);
        WriteZ3Line(0, 3, "Corvane");
        Update(2);
        WriteZ3Line(1, 13, "Z3");
        Update(2);
        SetColour(0, 0, 127);
        lightEach(kEdgeFirstLed, kEdgeLastLed, ']', 0);
        Out('Z', 21, false);
        int p = 20;
        // Sweeps outward from 21, with j lighting 22 to 43 while p lights 20 down to 1, at 50 ms a
        // step.
        for (int j = 22; j <= 43 && going; ++j) {
            if (p > 0)
                Out('Z', p--, false);
            Out('Z', j, false);
            Update(3);
            pause(50);
        }
        lightEach(kEdgeFirstLed, kEdgeLastLed, 'Z', 75);
        if (pause(500)) {
            for (int led = kEdgeFirstLed; led <= kEdgeLastLed; ++led)
                Out('\\', led, false);
        }
        pause(500);
        const std::pair<int, int> groups[] = {{16, 2}, {17, 2}, {14, 3}, {15, 3}};
        for (const auto& [group, count] : groups) {
            if (!going)
                break;
            lightEach(GetLedNumber(group, 0), GetLedNumber(group, count - 1), 'Z', 0);
            pause(500);
        }
        lightEach(GetLedNumber(13, 0), GetLedNumber(13, 2), 'Z', 50);
        // The heading bar runs from index 18 up to 34, then from 18 down to 0, at 100 ms a step.
        // After 1.5 s it rests at index 17 (value 64) for five seconds.
        for (int index = 18; index <= kZ3HeadingMax && going; ++index)
            lightEach(kZ3HeadingBase + index, kZ3HeadingBase + index, 'S', 100);
        for (int index = 18; index >= 0 && going; --index)
            lightEach(kZ3HeadingBase + index, kZ3HeadingBase + index, 'S', 100);
        if (pause(1500)) {
            Out('S', kZ3HeadingBase + 17, false);
            pause(5000);
        }
    }
    if (going)
        SetDisplayMode(2);
    ForceBars();
    // m_busy drops before the final update, which runs only when not stopped.
    --m_busy;
    if (going)
        Update(LB_Center_LEDS ? 7 : 8);
    m_splashRunning = false;
}

void CLightbar::SelfTestStep()
{
    Lock lock(m_lock);
    if (!m_selfTest)
        return;
    const bool z3 = IsZ3();
    // On the first call, all four indicators and both solid bars are turned off with a 100 ms gap
    // between them. The second argument of SetBarSolid is queued, not the solid state.
    if (m_selfTestFirst) {
        m_selfTestFirst = false;
        for (int indicator : {0, 3, 4, 5}) {
            SetIndicatorOff(indicator, false);
            Wait100();
        }
        SetBarSolid(4, false);
        Wait100();
        SetBarSolid(5, false);
        Wait100();
        if (z3) {
            Update(1);
            SetDisplayMode(2);
        }
    }
    const int step = m_selfTestStep;
    const auto [command, value] = SelfTestPair(step);
    OutW(command, value);
    Update(4);
    // Each step below kSelfTestSteps rolls every digit on by one, with 9 wrapping to 0, on both
    // displays. It also moves the point one place; for example, position 0 to 1 clears point 3 and
    // sets point 2.
    if (step + 1 < kSelfTestSteps) {
        for (char& digit : m_digits)
            digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
        for (int i = 0; i < 4; ++i)
            OutW(2 + i, OstraSegmentCode(m_digits[i]));
        SetIndicatorOff(0, false);
        Wait100();
        for (int i = 0; i < 4; ++i) {
            OutW(6 + i, OstraSegmentCode(m_digits[i]));
            Update(2);
        }
        const int old = m_pointPosition;
        const int next = (old + 1) % 4;
        OutW(16 + (3 - old), 0);
        OutW(16 + (3 - next), 1);
        OutW(20 + (3 - old), 0);
        OutW(20 + (3 - next), 1);
        m_pointPosition = next;
        // -1 makes the next guidance call resend both bars.
        m_lastXTrack = -1;
        m_lastHeading = -1;
        Update(LB_Center_LEDS ? 7 : 8);
        m_selfTestStep = step + 1;
        return;
    }

    // The last step ends the test, restores indicators and solid bars and centres guidance. The Z3
    // then shows its start-up text, and the Ostra clears its displays.
    m_selfTest = false;
    m_selfTestStep = 0;
    for (int indicator : {0, 3, 4, 5})
        SetIndicatorOff(indicator, true);
    SetBarSolid(4, true);
    SetBarSolid(5, true);
    if (!z3) {
        ShowOstraText(0, "    ");
        ShowOstraText(3, "    ");
    }
    ShowGuidance(0.0, 0.0, true);
    SetBarSpecial(4, true, true);
    SetBarSpecial(5, false, true);
    ClearIndicators();
    if (z3) {
        Update(1);
        SetDisplayMode(2);
        Wait100();
        WriteZ3Line(0, 3, "Corvane");
        Wait100();
        Update(2);
        WriteZ3Line(1, 13, "Z3");
        Wait100();
        Update(2);
        // The start-up text stands a while; a stop of the I/O thread cuts it short.
        SelfTestPause(lock, 3000);
        SetDisplayMode(2);
    } else {
        ClearAllDisplays(true);
    }
}

int CLightbar::GetArrowsFlag() const
{
    Lock lock(m_lock);
    return m_arrows;
}

void CLightbar::SetArrowsFlag(int flag)
{
    Lock lock(m_lock);
    m_arrows = flag;
}

int CLightbar::GetLastXTrackIndex() const
{
    Lock lock(m_lock);
    return m_lastXTrack;
}

int CLightbar::GetLastHeadingIndex() const
{
    Lock lock(m_lock);
    return m_lastHeading;
}

std::string CLightbar::GetWindowText(int window) const
{
    Lock lock(m_lock);
    return window >= 0 && window < 4 ? m_windows[window] : std::string();
}

double CLightbar::GetResponse(int index) const
{
    Lock lock(m_lock);
    // An index out of range reads as 0.
    return index >= 0 && index < kResponsePoints ? m_response[index] : 0.0;
}
