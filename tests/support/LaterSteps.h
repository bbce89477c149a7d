#pragma once
// Runs a test's steps the next time the thread handles its messages: inside a wait or a modal
// loop that starts after the step was posted, where the test itself cannot act.
#include <cstddef>
#include <deque>
#include <functional>

#include "tests/platform/RecordingWindow.h"

class LaterSteps {
public:
    static constexpr uint32_t kStep = WM_APP + 17;

    bool Start()
    {
        if (!window.MakePopup(0, 0, 10, 10, WS_POPUP))
            return false;
        window.watched = {kStep};
        window.onMessage = [this](uint32_t message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message != kStep)
                return -2;
            m_steps.at(wParam)();
            return 0;
        };
        return true;
    }
    void Stop() { window.DestroyWindow(); }

    void Post(std::function<void()> step)
    {
        m_steps.push_back(std::move(step));
        window.PostMessage(kStep, m_steps.size() - 1, 0);
    }
    // How many were posted.
    size_t Count() const { return m_steps.size(); }

    RecordingWindow window;

private:
    std::deque<std::function<void()>> m_steps;  // a step may post more while it runs
};
