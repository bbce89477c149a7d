#pragma once
// The keypad command state machine: turns the cockpit keypad's 20 keys into commands on the map
// screen. A key acts at once (step a swath, reverse, pick the next waypoint) or selects a mode
// that waits for more: SET, SAVE and CLEAR are prefixes that take an object key (SWATH, MARK,
// RETURN, JOB, POLY, PATTERN, ROUTE, WPT, LOG) and then a number typed on the digit keys and
// finished with ENTER; INFO takes an object key and opens that object's list or page. The mode's
// title and the number being typed show in the map's status line and, in touch input, as the
// on-screen keypad's caption.
//
// The key router hands it the hardware keys, the on-screen keypad its buttons (passing its own
// window as pad; null for a hardware key). Each key action answers whether it completed an
// action, which tells the on-screen keypad to close.
//
// User-interface thread only; the mode and the numeric entry are process-wide and unlocked.
#include <cstdint>
#include <string>

#include "foundation/STimer.h"

class CWnd;
class SPattern;
class SPosGps;

// The modes and what they wait for. 8, 29 and 31 are never entered by the keys.
enum KeypadMode : int {
    KM_NONE = 0,
    KM_SWATH = 1,
    KM_SET = 2,
    KM_SET_SWATH = 3,
    KM_SET_MARK = 4,
    KM_SET_RETURN = 5,
    KM_SET_JOB = 6,
    KM_SET_POLY = 7,
    KM_SET_ZOOM = 8,
    KM_SET_PATTERN = 9,
    KM_SET_ROUTE = 10,
    KM_SET_WPT = 11,
    KM_SET_LOG = 12,
    KM_SAVE = 13,
    KM_SAVE_MARK = 14,
    KM_SAVE_RETURN = 15,
    KM_SAVE_JOB = 16,
    KM_SAVE_WPT = 17,
    KM_SAVE_POLY = 18,
    KM_SAVE_PATTERN = 19,
    KM_CLEAR = 20,
    KM_CLEAR_MARK = 21,
    KM_CLEAR_RETURN = 22,
    KM_CLEAR_JOB = 23,
    KM_CLEAR_ROUTE = 24,
    KM_CLEAR_WPT = 25,
    KM_CLEAR_POLY = 26,
    KM_CLEAR_PATTERN = 27,
    KM_INFO = 28,
    KM_MARK = 29,
    KM_RETURN = 30,
    KM_WPT = 31,
};

// The number being typed.
struct KeypadEntry {
    int active = 0;       // nonzero while a number is being typed
    int value = 0;        // the number so far
    int digitTyped = 0;   // 0 until a digit is typed: ENTER then completes an entry without a number
    int digitsLeft = -1;  // -1 for no limit, else the entry completes after this many digits
};

// The numeric entry of the keypad.
extern KeypadEntry g_KeypadEntry;

// Set while the on-screen keypad is open (the pad sets and clears it): the zoom-mode digit and
// arrow actions are then skipped, and the view opens no second pad.
extern uint8_t g_KeypadDlgOpen;

// Set while the aircraft flies back to a mark the keypad picked.
extern uint8_t g_ReturningToMark;

// The fix stored as mark markNo (0 to 99; others are refused); marks 0 to 9 are quick marks.
void StoreMarkPosition(int markNo, const SPosGps& pos);

class CKeyProcess {
public:
    static constexpr int kModeCount = 32;
    // A mode left waiting this long returns to mode 0 at the on-screen keypad's next tick.
    static constexpr int kModeTimeoutMs = 15000;
    // How long a status text of an action stands on the map (ms).
    static constexpr int kStatusMs = 5000;
    // How long a timed message stands (ms).
    static constexpr int kTimedMs = 3000;

    CKeyProcess() = default;
    CKeyProcess(const CKeyProcess&) = delete;
    CKeyProcess& operator=(const CKeyProcess&) = delete;
    virtual ~CKeyProcess() = default;

    // The status line's title of a mode; empty for mode 0 and outside the table.
    static const char* ModeTitle(int mode);

    // ---- Key actions: true when the key completed an action ----
    void OnSetupKey(CWnd* pad);
    bool OnZoomPanKey(CWnd* pad);
    bool OnClearKey(CWnd* pad);
    void OnExitKey(CWnd* pad);
    bool OnSaveKey(CWnd* pad);
    bool OnLogKey(CWnd* pad);
    bool OnSetKey(CWnd* pad);
    bool OnAbcKey(CWnd* pad);
    bool OnEnterKey(CWnd* pad);
    bool OnDecKey(CWnd* pad);
    bool OnInfoKey(CWnd* pad);       // 0
    bool OnPatternKey(CWnd* pad);    // 1
    bool OnSwathKey(CWnd* pad);      // 2
    bool OnLeftRightKey(CWnd* pad);  // 3
    bool OnMarkKey(CWnd* pad);       // 4
    bool OnWptKey(CWnd* pad);        // 5
    bool OnPolyKey(CWnd* pad);       // 6
    bool OnReturnKey(CWnd* pad);     // 7
    bool OnRouteKey(CWnd* pad);      // 8
    bool OnJobKey(CWnd* pad);        // 9

    // ---- State ----
    // Mode 0, no entry, the POLY count zeroed, and the status shown.
    void ResetMode(CWnd* pad = nullptr);
    // A nonzero mode arms the mode timer; mode 0 disarms it.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // A new number for the mode: entry active, nothing typed yet.
    void BeginEntry(int mode, int digits);
    // A digit key onto the number; true when a digit limit ran out and the entry completed.
    bool AddDigit(int key);
    // Completes the number of the current mode; true when an action completed.
    bool ExecuteEntry();
    // The mode's title, the zoom-mode note and the number being typed: the pad's caption in
    // touch input, the map's status line.
    void ShowStatus(CWnd* pad);
    void RefreshStatus(CWnd* pad);
    // The on-screen keypad's tick: a mode whose timer ran out returns to 0, never while digits
    // are being typed.
    void OnTimer(CWnd* pad);
    // The status text last built.
    const std::string& GetStatusText() const { return m_statusText; }

    // ZOOM PAN mode: the digits pick the map's display modes and the arrows zoom. A state beside
    // the mode: ZOOM PAN enters it, EXIT leaves it, and resetting the mode leaves it alone.
    bool IsZoomMode() const { return m_zoomMode != 0; }
    void SetZoomMode(bool on) { m_zoomMode = on ? 1 : 0; }
    // Set when the last SET key toggled the day/night scheme (SET SET).
    bool IsSetToggled() const { return m_setToggled != 0; }
    // Set by the on-screen keypad as it opens; every status refresh clears it.
    uint8_t m_keypadJustOpened = 0;
    bool IsEnterArmed() const { return m_enterArmed != 0; }
    bool IsPolyChord() const { return m_polyChord != 0; }
    int GetPolyPressCount() const { return m_polyPressCount; }

    // ---- Operations of the actions, also used by the view and other pages ----
    // 0 when min <= value <= max; otherwise the pilot is asked whether to type it again: 1 for
    // YES (or no answer), -1 for NO.
    int ConfirmOutOfRange(int value, int min, int max, const std::string& what);
    // The recorded boundary closed into the job's polygon of that id; the job saved again when
    // that worked. The job's result: 0 or -1.
    int CloseBoundary(int polygonId);
    // Forgets the target waypoint (with a status text either way).
    void ClearWaypointTarget();
    // The map display mode index + 1 (indices 0 to 8), a redraw and mode 0.
    void ZoomKeyAction(int index);
    // ABC and DEC outside their modes: a capture point or one swath left, one swath right.
    void StepLeftOrAB();
    void StepRight();
    // Whether the current job number lies in 0 to 999; a timed message when it does not.
    bool CheckJobNumber();

    // Flies back to mark markNo: 0; -1 when it is not stored (reportMissing: the pilot is
    // told), the returning flags then as they were. A mark farther than 999 km (999 miles
    // outside metric distances) is found but not flown to.
    int ReturnToMark(int markNo, bool reportMissing);
    // The current fix becomes the document's mark position and the marks page opens: 0; without
    // a fix the GPS device's status.
    int MarkCurrentPosition();
    // CLEAR CLEAR: a changed job is saved (the pilot asked first when it has a number), then
    // asked whether to end the program and turn the computer off, end it only, or go on.
    void ExitProgramPrompt();
    // Flies to the job's polygon of that id: 0, -1 when the job holds none.
    int GoToPolygon(int id);
    // The job's pattern n becomes the pending pattern and its point A the target: 0, -1 when
    // the job holds none.
    int SelectSavedPattern(int n);
    // The pattern, numbered n with the area sprayed and the altitude, copied into the job,
    // which is saved again.
    void SavePatternToJob(int n, SPattern* pattern);
    // Deletes job n's file, emptying the current job first when it is n: the job list's result.
    int DeleteJob(int n);
    // The current job emptied and the pattern reset.
    void ClearCurrentJob();

private:
    // Whether the digits and arrows act on the map's zoom: zoom mode on the map, no pad open.
    static bool IsMapZoom();
    // What every object key (by its digit) does alike: a digit of the number being typed, a
    // display mode in zoom mode (INFO: nothing), or its object mode after SET, SAVE or CLEAR.
    // False when none of these applied and the key's own rules decide.
    bool ObjectKeyStep(int digit, bool& result);
    // The range test of an entry: true to go on; otherwise the entry was restarted in backMode
    // (result false) or given up (result true).
    bool RangeTest(int min, int max, uint32_t whatKey, int backMode, bool& result);
    // The chord ENTER POLY PATTERN holds only while its keys follow one another: every key
    // action starts here, and any key but the chord's next one drops it.
    void FollowChord(int key);
    // SET and SAVE while a number is typed give that number up first, as CLEAR does, so that
    // the status line names the mode the next key acts in and the prefix starts afresh.
    void EndNumberForPrefix(CWnd* pad);
    // The rows of ExecuteEntry.
    bool SetSwathEntry();
    bool SetJobEntry();
    bool SetRouteEntry();
    bool SetWaypointEntry();
    bool SaveJobEntry();
    bool SaveWaypointEntry();
    bool ClearRouteEntry();
    bool ClearWaypointEntry();
    bool SetMarkEntry();
    bool SetPolyEntry();
    bool SetPatternEntry();
    bool SaveMarkEntry();
    bool SavePolyEntry();
    bool SavePatternEntry();
    bool ClearMarkEntry();
    bool ClearJobEntry();
    bool ClearPolyEntry();
    bool ClearPatternEntry();
    bool ClearPatternNumber();
    // SAVE POLY: whether and how the boundary closed into polygon id gets a buffer.
    void AskPolygonBuffer(int id);
    // CLEAR SWATH: the coverage, the breadcrumbs, the indicators and the logged tracks go.
    void ClearCoverage();
    // The chord ENTER POLY PATTERN: the A/B-from-polygon popup.
    void OpenPolygonAB();
    // The next type of the pattern list, unless a pattern holds the PATTERN key.
    void StepPatternType();
    // A return to a mark that is refused or ends without one cancels the pending target.
    void CancelReturn();
    // A YES/NO question; true for YES.
    static bool AskYes(const std::string& question);
    // Flies the swath under the aircraft (the nearest + 1); nothing without a fix or a pattern.
    static void GoToNearestSwath();
    // The swath width on the numeric keypad (touch input).
    void EditSwathWidthOnPad(CWnd* pad);
    // The text stands on the map for ms milliseconds (0: until replaced).
    static void Status(const std::string& text, int ms);
    // The timed message window for 3000 ms, in the message colours of those entries.
    static void Timed(const std::string& text, int textEntry = 2, int groundEntry = 3);
    static void OpenFromMap(int screen);

    uint8_t m_setToggled = 0;
    uint8_t m_zoomMode = 0;
    int m_mode = 0;
    STimer m_modeTimer;
    uint8_t m_enterArmed = 0;
    uint8_t m_polyChord = 0;
    int m_polyPressCount = 0;
    std::string m_statusText;
    // What the keypad last put on the map's status line: an empty status clears the line only
    // while it still shows that, so an action's own message outlives the return to mode 0.
    std::string m_shownStatus;
};

extern CKeyProcess g_KeyProcess;
