#pragma once
// Menu screen 32: view logs. OK replays the picked logs onto the map, first to last, with
// logging suspended meanwhile, adds each to the logged-track list and fits the map to the
// tracks; a log that cannot be replayed is named for 5 s and the next one replayed.
// User-interface thread.
#include "logging/SLogPickPage.h"

class DLogViewSelect : public SLogPickPage {
public:
    static constexpr unsigned kTemplate = 328;
    static constexpr int kNoticeMs = 5000;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DLogViewSelect(CWnd* parent);

    // Replays the picked logs, then leaves the menus.
    void ShowSelectedLogs();

    // The message (section 4 << 16 | number) that tells the pilot a replay's result; 0 for 0.
    static uint32_t ResultText(int result);

protected:
    bool OnOk() override
    {
        ShowSelectedLogs();
        return false;
    }
};
