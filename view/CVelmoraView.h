#pragma once
// The map view: the moving map the pilot flies by, which drives the program from its timers.
// It is the document's view beside the information panel. The members here are those the
// flight log and the dialogs use so far: the forward prediction the log records, the timed
// status line it writes to, the mark that no log has been opened yet, the cell-count warning the accept
// prompt clears, and the lookup through which dialogs find the view as their owner and place
// themselves over it; the view owns the confirm box and keeps the keypad's focus.
//
// Threads: the flight log may write the status line and clear the mark from the flow timer's
// thread; the view only shows them on its own.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/ui/CView.h"

class CVelmoraView : public CView {
    DECLARE_DYNCREATE(CVelmoraView)

public:
    CVelmoraView() = default;
    ~CVelmoraView() override = default;

    // The map's timed status text, shown for ms milliseconds (0 or less: until replaced).
    void ShowStatusMessage(const std::string& text, int ms);
    std::string GetStatusMessage() const;
    int GetStatusMessageMs() const;

    // "FwdPrediction": how far ahead the aircraft symbol and guidance look, seconds.
    std::atomic<double> FwdPrediction{0.0};
    // Set until a flight log has been opened.
    std::atomic<bool> m_noLogYet{true};
    // Set when the view warns that the coverage cells run out; the pilot's ACCEPT clears it.
    int m_cellCountWarning = 0;

private:
    mutable std::mutex m_statusLock;
    std::string m_statusText;
    int m_statusMs = 0;
};

// The map view; null while there is none. Every dialog refreshes it as it opens.
extern CVelmoraView* g_pView;

// The current document's map view; null when there is no main window or no document.
CVelmoraView* FindMapView();
