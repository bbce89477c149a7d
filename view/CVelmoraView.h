#pragma once
// The map view: the moving map the pilot flies by, which drives the program from its timers.
// It is the document's view beside the information panel. The members here are those the
// flight log, the dialogs and the guidance use so far: the forward prediction the log records,
// the timed status line, the mark that no log has been opened yet, the cell-count warning the
// accept prompt clears, the lookup through which dialogs find the view as their owner and place
// themselves over it (the view owns the confirm box and keeps the keypad's focus), the redraw
// request and the draw-state handshake with the draw thread, the two swath-step buttons with
// their captions and step direction, the cancelling of target navigation, and the flags the map
// draws from (pattern changed, double-spray warning, recorded boundaries shown).
//
// Threads: the flight log may write the status line and clear the mark from the flow timer's
// thread; any thread may ask for a redraw; the draw thread and the user-interface thread hand
// the off-screen bitmap over through the draw state. The rest is the user-interface thread's.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/SPosGps.h"
#include "platform/kernel/CEvent.h"
#include "platform/ui/CView.h"

// The draw-state word: who has the off-screen bitmap. The draw thread writes RENDERING,
// RENDERED and ENDED; AcquireDrawState writes FREE and HELD.
enum DrawState : int {
    DRAW_FREE = 0,
    DRAW_HELD = 1,       // the paint handler, or a writer that restructures what the map walks
    DRAW_RENDERING = 2,
    DRAW_RENDERED = 3,   // a frame waits to be shown
    DRAW_ENDED = 4,
};

class CVelmoraView : public CView {
    DECLARE_DYNCREATE(CVelmoraView)

public:
    // The two swath-step buttons of the touch screen.
    static constexpr int kLeftStepButton = 1121;
    static constexpr int kRightStepButton = 1126;

    CVelmoraView();
    ~CVelmoraView() override;

    // The map's timed status text, shown for ms milliseconds (0 or less: until replaced).
    void ShowStatusMessage(const std::string& text, int ms);
    std::string GetStatusMessage() const;
    int GetStatusMessageMs() const;

    // Wakes the draw thread ("MapDraw"), unless a menu screen covers the map or redraws are
    // held. Any thread.
    void RequestRedraw();
    CEvent& GetMapDrawEvent() { return m_mapDraw; }
    // Set while the on-screen keypad is being made: redraw requests are dropped meanwhile.
    std::atomic<bool> m_redrawHold{false};

    // Takes (take) or gives back the off-screen bitmap: while the draw thread renders, first
    // waits up to timeoutMs for the frame to end (false when it does not), then sets HELD or
    // FREE.
    bool AcquireDrawState(bool take, int timeoutMs);
    // Waits, 10 ms at a time, while the draw thread renders: false when timeoutMs ran out first.
    bool WaitWhileRendering(int timeoutMs);
    int GetDrawState() const { return m_drawState; }
    // The draw thread's side of the word.
    void SetDrawState(int state) { m_drawState = state; }

    // Touch input only: enables or disables the two swath-step buttons.
    void EnableSwathButtons(bool enable);
    bool AreSwathButtonsEnabled() const { return m_swathButtonsEnabled; }
    // The swath-step direction back to +1 and the captions renewed.
    void ResetSwathButtons();
    // A text becomes the caption of the left step button. Without one: while a capture point is
    // awaited, the left button names it and the right one is hidden; otherwise the two show
    // the step captions (swapped while the step direction is negative).
    void UpdateSwathButtonTexts(const char* text = nullptr);
    std::string GetSwathButtonText(int id) const;
    bool IsSwathButtonShown(int id) const;
    // +1 or -1: which way a swath step goes.
    int GetStepDirection() const { return m_stepDirection; }
    void SetStepDirection(int direction) { m_stepDirection = direction < 0 ? -1 : 1; }

    // Ends the document's target navigation: mode 0, no target. False when none was active.
    bool CancelTargetNavigation();
    // Ends target navigation and forgets the saved pattern the pilot picked to fly to.
    bool CancelPendingPattern();

    // "FwdPrediction": how far ahead the aircraft symbol and guidance look, seconds.
    std::atomic<double> FwdPrediction{0.0};
    // Set until a flight log has been opened.
    std::atomic<bool> m_noLogYet{true};
    // Set when the view warns that the coverage cells run out; the pilot's ACCEPT clears it.
    int m_cellCountWarning = 0;
    // The pattern's geometry changed: the map rebuilds what it draws of it.
    std::atomic<bool> m_patternChanged{false};
    // The double-spray warning drawn on the map.
    std::atomic<bool> m_sprayWarning{false};
    // Set once a boundary was recorded in this run: the map draws the recorded boundaries.
    std::atomic<bool> m_showBoundaries{false};
    // Set by the keypad's return-to-mark sequence.
    std::atomic<bool> m_returnFlag{false};

    // The fix the per-fix update has just copied in; the document works from it.
    SPosGps GetCurrentFix() const;
    void SetCurrentFix(const SPosGps& fix);
    // How many coverage strips the map has drawn; a strip closing starts the count again.
    std::atomic<int> m_renderedStrips{0};
    // Set once the start-up stage is complete.
    std::atomic<bool> m_startupComplete{false};

private:
    mutable std::mutex m_statusLock;
    std::string m_statusText;
    int m_statusMs = 0;

    CEvent m_mapDraw{false, true};
    std::atomic<int> m_drawState{DRAW_FREE};

    bool m_swathButtonsEnabled = false;
    std::string m_leftStepText;
    std::string m_rightStepText;
    bool m_rightStepShown = false;
    int m_stepDirection = 1;

    mutable std::mutex m_fixLock;
    SPosGps m_currentFix;
};

// The map view; null while there is none. Every dialog refreshes it as it opens.
extern CVelmoraView* g_pView;

// The current document's map view; null when there is no main window or no document.
CVelmoraView* FindMapView();
