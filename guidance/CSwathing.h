#pragma once
// The swath-guidance controller: the one object that holds the pattern the pilot flies. It
// captures the pattern's A/B line from GPS fixes at the pilot's A/B key (and point C, or the
// lines of further fields), engages guidance, keeps the current pass, steps, skips, reverses and
// repeats the pattern at the pilot's keys, counts how often each pass was sprayed, lists the
// swaths not yet sprayed, and keeps the pattern settings in the profile section "Pattern".
//
// Nothing in it runs by itself: the keypad, the view's per-fix tick, the document, the jobs and
// marks and the pattern pages call it on the user-interface thread. The remote A/B and step
// switches of the parallel port reach it through PostRemoteSwitch, on that thread too.
//
// Threads: the draw thread and the flight log read the pattern in use from their own threads.
// The pattern is replaced and freed only under the model lock (foundation/ModelLock.h), and
// the getters that look into it take that lock; a thread other than the user-interface thread
// that holds the pattern's pointer (GetCurrentPattern) holds the model lock while it uses it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocTypes.h"
#include "guidance/PatternType.h"
#include "platform/ui/WinUser.h"

class SMark;
class SPattern;
struct ABLINE;

// The capture state: what the A/B key does next.
enum CaptureState : int {
    CAPTURE_IDLE = 0,         // target navigation to a single target
    CAPTURE_POINT_A = 1,      // waiting for point A
    CAPTURE_POINT_B = 2,      // waiting for point B
    CAPTURE_LAST_POINT = 18,  // 3..18: waiting for the point lettered 'A' + state - 1
    CAPTURE_ENGAGED = 19,
    CAPTURE_NO_GPS = 20,      // the receiver has no fix; the view restores the state after
};

// A capture point is awaited (states 1 to 18).
inline bool IsCapturingPoint(int state)
{
    return state >= CAPTURE_POINT_A && state <= CAPTURE_LAST_POINT;
}

// The remote switches on the printer port's status lines.
enum RemoteSwitch : int {
    REMOTE_AB_KEY = 1,    // the A/B key
    REMOTE_STEP_KEY = 2,  // the swath-step key
};

// Posted to the main window for a remote switch; wParam is the RemoteSwitch, lParam 0.
constexpr uint32_t WM_REMOTE_SWITCH = WM_APP + 0x130;

// Any thread (the parallel-port I/O thread): hands a remote switch press to the user-interface
// thread. False when there is no main window to take it.
bool PostRemoteSwitch(RemoteSwitch key);

// The message-map entry that routes WM_REMOTE_SWITCH to the swathing controller; the main
// window's map carries it.
#define ON_REMOTE_SWITCH()                                                                        \
    {WM_REMOTE_SWITCH, 0, 0, 0, nullptr, [](CWnd*, uint32_t, WPARAM wp_, LPARAM) -> LRESULT {      \
         g_Swathing.OnRemoteSwitch(static_cast<int>(wp_));                                        \
         return 0;                                                                                \
     }},

// The types a pilot may pick, in the order of the setup lists: the position of a type (0 when
// it is not one of them) and the type at a position (PT_NONE outside 0..8).
int PatternListIndexFromType(int type);
int PatternTypeFromListIndex(int index);

class CSwathing {
public:
    // Passes counted per side of the pattern.
    static constexpr int kPassCounterSize = 1000;
    // A pass is counted sprayed at most this often.
    static constexpr int kMaxPassCount = 9;
    // Messages on the map stay this long (ms).
    static constexpr int kStatusMs = 5000;

    CSwathing();
    CSwathing(const CSwathing&) = delete;
    CSwathing& operator=(const CSwathing&) = delete;
    virtual ~CSwathing();

    // ---- Settings ("Pattern" section) ----
    // Mode 1 writes, 2 applies the defaults, any other reads; after a read or the defaults the
    // type, direction and width are applied, and the number of fields is taken when 1 to 9.
    void LoadSaveSettings(int mode);

    // ---- State ----
    // Stores the state and shows it on the information panel and the view's step buttons;
    // returns the previous one.
    int SetCaptureState(int state);
    int GetCaptureState() const { return m_captureState; }
    int GetSavedCaptureState() const { return m_savedCaptureState; }
    void SetSavedCaptureState(int state) { m_savedCaptureState = state; }
    bool IsEngaged() const { return m_engaged; }
    bool HasMorePoints() const { return m_morePoints != 0; }
    void SetMorePoints(bool more) { m_morePoints = more ? 1 : 0; }
    int GetPointsTaken() const { return m_pointsTaken; }
    // The line being captured; -1 for none.
    int GetCaptureLineIndex() const { return m_captureLine.load(); }
    void SetBoundaryRecording(bool recording) { m_boundaryRecording = recording; }
    bool IsBoundaryRecording() const { return m_boundaryRecording; }
    // A pattern whose stored type needs point C was put in place: the next A/B key takes C.
    void AwaitPointC();

    // The pass being flown: the pattern's pass and its swath; while engaged the spray tracking
    // starts a new pass.
    void SetCurrentPass(int pass);
    bool IsValidPass(int pass) const;

    // ---- Type, direction, width ----
    // Stores the type; unless guidance is engaged, the pattern in use is replaced by a new one
    // of that type with the stored direction and the controller's width.
    void SetPatternType(int type);
    void SetTypeAndDirection(int type, int direction);
    // Stores the direction and gives it to the pattern in use.
    void SetDirection(int direction);
    // Widths taken (metres): below kMaxSwathWidth stored, below kMaxAppliedSwathWidth flown as
    // well. Stored files, marks and the drawing rely on both.
    static constexpr double kMaxSwathWidth = 10000.0;
    static constexpr double kMaxAppliedSwathWidth = 1000.0;
    // Only 0 < width < kMaxSwathWidth is taken (metres); the width is then applied.
    void SetSwathWidth(double width);
    // Only 0 < width < kMaxAppliedSwathWidth: the pattern's width, the drawn width with the
    // visual overlap, the pattern's lines (unless a mark or log is being restored) and the flow
    // controller's width.
    void ApplySwathWidth(double width);
    // The pattern in use's width, else the pending pattern's, else the controller's (metres).
    double GetSwathWidth() const;
    // The controller's own stored width, as it stands; setting it applies nothing (a log
    // replay keeps it and puts it back).
    double GetStoredSwathWidth() const { return m_swathWidth.load(); }
    void SetStoredSwathWidth(double width) { m_swathWidth = width; }
    // The width swaths are drawn with: the swath width widened by the visual overlap.
    double GetDrawnSwathWidth() const { return m_drawnSwathWidth; }
    double GetOverlapFactor() const { return m_overlapFactor; }

    // ---- The pattern in use (0, -1 or false without one) ----
    // The pattern in use; see the header comment for other threads.
    SPattern* GetCurrentPattern() const { return m_pattern.get(); }
    int GetPatternType() const;
    int GetDirection() const;
    int GetManualSwathNumber() const;   // SNUMBER: the swath of the current pass
    int GetPatternSwathNumber() const;  // SINDEX: the current pass
    int GetMaxSwaths() const;           // SMAX
    int GetABLinesUsed() const;
    bool HasPointC() const;             // the kind goes on after point B
    void SetManualSwathNumber(int swath);
    void SetPatternSwathNumber(int pass);
    void SetMaxSwaths(int swath);
    int GetSwathForPass(int pass) const;
    void GetSwathRange(int& low, int& high) const;
    bool IsLastPass(int pass) const;
    // Line i of the pattern in use; null without one or outside its lines.
    ABLINE* GetABLine(int i) const;
    // The field flown: CurrentField for the multi-field pattern, else the last line in use.
    int GetCurrentFieldIndex() const;
    // The line being captured while point B is awaited, else the current field's.
    ABLINE* GetActiveABLine() const;
    // The ends of the current swath on the current field's line; -1 without a pattern.
    int GetCurrentSwathLine(tagLOC3& start, tagLOC3& end) const;
    // Log playback rebuilds patterns line by line with these.
    void ResetABLineCount();
    void AdvanceABLine();
    // Point A, the three point flags and the heading of every line back to zero.
    void ClearABLines();

    // ---- The pending pattern (a stored pattern the pilot picked to fly to) ----
    // Not owned: the job that holds it keeps it.
    void SetPendingPattern(SPattern* pattern) { m_pendingPattern = pattern; }
    SPattern* GetPendingPattern() const { return m_pendingPattern; }
    // Set while guidance waits to start at the pending pattern's start.
    void SetGuidanceStartPending(bool pending) { m_pendingState = pending ? 1 : 0; }
    bool IsGuidanceStartPending() const { return m_pendingState != 0; }
    void ClearPendingPattern();
    // Set by the keypad's return to a mark when a pattern is in use: the pattern is resumed at
    // the mark.
    void SetResumePattern(bool resume) { m_resumePattern = resume ? 1 : 0; }
    bool GetResumePattern() const { return m_resumePattern != 0; }
    // The pending pattern's type and direction, else those of the pattern in use.
    int GetActivePatternType() const;
    int GetActivePatternDirection() const;

    // ---- Capture ----
    // The A/B key: a boundary point while a boundary is recorded; else the next capture point,
    // or a step back once engaged. For the multi-field pattern the map says which field's line
    // is being captured.
    void OnABKey();
    void CaptureA();
    void CaptureB();
    void CaptureNext();
    void TakeLinePoint(int line, int type, const tagLOC3& position);
    void SetPointB(const tagLOC3& position);
    void SetPointC(const tagLOC3& position);
    void TakeMultiPoint(const tagLOC3& position);
    void PromptNextPoint();
    void EndCapturePrompt();
    // Engages guidance on the pattern in use: state 19, width applied, spray tracking armed.
    void StartGuidance();
    // At the pending pattern's start: guidance on the pattern in use when it has a line.
    bool FinishABCapture();
    // The capture back to point A; guidance off.
    void ResetCapture();
    // A new A/B line: the pattern in use is dropped, the capture starts again at point A, the
    // pass counters and the field totals are cleared.
    void ResetPattern();
    // After a type change: the saved capture state back, else a new A/B line.
    void RestartPattern();

    // ---- Keys while engaged ----
    // One pass on (back when decrease) in the view's step direction; past the end of a bounded
    // pattern with auto-repeat set, the pattern starts again beside the flown one.
    void StepSwath(bool decrease);
    // The swath as the pilot counts it (1 is the A/B line).
    void GoToSwath(int swath);
    // The skip key: the next target of target navigation, or the turn of the skip pattern.
    // False when the key was not used.
    bool OnSkipKey();
    void ReverseDirection();
    // The pattern starts again beside the flown one (side > 0 beyond its far end, else beyond
    // its near end): its line moves there, the counters are cleared, pass 0. -1 without a
    // bounded pattern.
    int RepeatPattern(int side);
    // The line moves to swath n, pass 0; -1 without a pattern.
    int MoveABToSwath(int swath);
    // The list screen of the swaths not yet sprayed.
    void ShowSwathList();

    // ---- Offsets ----
    // Moves points A and B of line 0 sideways from where they were captured (A0, B0) by the
    // offset distance, towards the pattern's direction. A pattern read from a file brings its
    // own offset. Called when point B is set.
    void ApplyOffsetShift(SPattern* pattern);
    // The pattern options page's reset: the offset taken and applied, SMAX again from point C,
    // guidance on.
    void SetOffsetAndApply(double metres);
    // Point C the given distance square off the last line at point B (negative: to the left).
    void SetManualPointC(double metres);
    // Metres; a newly captured line is shifted by it.
    double GetOffsetDistance() const { return m_offsetDistance; }
    void SetOffsetDistance(double metres) { m_offsetDistance = metres; }
    double GetUserOffset() const { return m_userOffset; }
    void SetUserOffset(double metres) { m_userOffset = metres; }
    // Set when the pilot entered an offset; cleared by the shift.
    int GetUserOffsetFlag() const { return m_userOffsetFlag; }
    void SetUserOffsetFlag(int flag) { m_userOffsetFlag = flag; }
    // The "QTX_Number_Of_Swaths" setting: a QUICKTRACK_X pattern takes it when it is built.
    int GetQtxNumberOfSwaths() const { return m_qtxNumberOfSwaths; }
    void SetQtxNumberOfSwaths(int count) { m_qtxNumberOfSwaths = count; }
    bool GetAutoRepeatPattern() const { return m_autoRepeatPattern != 0; }
    void SetAutoRepeatPattern(bool on) { m_autoRepeatPattern = on ? 1 : 0; }

    // ---- Stored patterns ----
    // A copy of a stored pattern becomes the pattern in use, guidance on; null drops the
    // pattern in use.
    void LoadPattern(const SPattern* pattern);
    void EngageLoadedPattern();
    // Returning to a mark: the job name, areas and spray time, the mark's pattern and pass.
    // The block reader's result of the mark's pattern (0 when it has none).
    int LoadFromMark(const SMark& mark);
    int GetStoredPass() const { return m_storedPass; }

    // A point of the boundary the document records; the first one also has the map show the
    // recorded boundaries from then on.
    void AddBoundaryPointOnce();

    // ---- Pass counters ----
    // How often pass n was sprayed flying direction d, 0..9 (0 beyond the counters).
    int GetPassCount(int direction, int pass) const;
    // One more, while below 9; the count.
    int IncrementPassCount(int direction, int pass);
    // Every counter of both sides to 0 (callers always clear all).
    void ClearPassCounters(int direction = PD_RIGHT, int pass = 0);
    // The two arrays of 1000 counts: 0 the right-hand passes, 1 the left; null when they could
    // not be made. The marks keep and restore them.
    uint8_t* GetPassCounts(int side) const;

    // The user-interface thread's side of a remote switch.
    void OnRemoteSwitch(int key);

private:
    void CreateCurrentPattern();
    // The next point of the line being captured; the line, or null when there is none.
    ABLINE* TakeCapturePoint(const tagLOC3& position);
    // Replaces the pattern in use (null: none) under the model lock; the old one is freed
    // there, so no reader on another thread sees it go.
    void ReplacePattern(std::unique_ptr<SPattern> pattern);
    // Where the counter of a pass lies; null beyond the counters.
    uint8_t* PassCounter(int direction, int pass) const;
    // The status line of the map for a refused key.
    void Refuse(uint16_t message) const;
    void Redraw() const;

    // Read with the pattern by other threads, so whole values.
    std::atomic<int> m_patternType{PT_BACK_TO_BACK};
    std::atomic<int> m_direction{PD_RIGHT};
    std::unique_ptr<SPattern> m_pattern;
    std::atomic<bool> m_engaged{false};
    std::atomic<double> m_swathWidth{19.812};
    std::atomic<double> m_drawnSwathWidth{19.812};
    std::atomic<double> m_overlapFactor{1.0};
    double m_offsetDistance = 9.906;
    double m_userOffset = 9.906;
    uint8_t m_autoRepeatPattern = 0;
    std::atomic<SPattern*> m_pendingPattern{nullptr};
    uint8_t m_pendingState = 0;
    std::atomic<int> m_captureState{CAPTURE_POINT_A};
    int m_savedCaptureState = 0;
    int m_userOffsetFlag = 0;
    int m_storedPass = 0;
    std::unique_ptr<uint8_t[]> m_passCounts[2];
    uint8_t m_morePoints = 0;
    int m_pointsTaken = 0;
    // The data fields read it on the draw thread.
    std::atomic<int> m_captureLine{-1};
    bool m_boundaryRecording = false;
    uint8_t m_resumePattern = 0;
    uint8_t m_boundaryShown = 0;  // AddBoundaryPointOnce has had the map show the boundaries
    int m_qtxNumberOfSwaths = 3;
};

extern CSwathing g_Swathing;
