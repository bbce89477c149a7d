#pragma once
// The map view's flow timer held still while a test counts what a page sends or changes what
// the flow cycle reads: the cycle on the timer's thread would otherwise send its own sentences,
// take back a controller kind the test gave, or read the controller's state while the test's
// frame goes. Held from construction (or Hold) until destruction (or Release); the timer runs
// again only on the view that held it, so a holder released after its frame closed does nothing.
#include <cstdint>

#include "app/CVelmoraApp.h"
#include "view/CVelmoraView.h"

class HeldFlowTimer {
public:
    // The period the view's first update gives the timer.
    static constexpr uint32_t kPeriodMs = 50;

    // A fixture's member waits for its frame: constructed with false, held in SetUp.
    explicit HeldFlowTimer(bool holdNow = true)
    {
        if (holdNow)
            Hold();
    }
    ~HeldFlowTimer() { Release(); }
    HeldFlowTimer(const HeldFlowTimer&) = delete;
    HeldFlowTimer& operator=(const HeldFlowTimer&) = delete;

    void Hold()
    {
        CVelmoraView* view = g_pView;
        if (!view || m_view)
            return;
        m_view = view;
        // Stopping may meet a start the flow cycle made on its thread: stop until none runs.
        while (view->GetFlowTimerId() != 0) {
            view->DisarmFlowTimer();
            m_wasRunning = true;
        }
    }

    void Release()
    {
        if (m_view && m_wasRunning && g_pView == m_view)
            m_view->ArmFlowTimer(kPeriodMs);
        m_view = nullptr;
        m_wasRunning = false;
    }

private:
    CVelmoraView* m_view = nullptr;
    bool m_wasRunning = false;
};

// Puts another GPS device in the program's place with no flow cycle still reading the one it
// replaces, so the test may delete that one at once.
inline void SwapGpsDevice(SGps* device)
{
    HeldFlowTimer hold;
    theApp.g_pGps = device;
}
