#pragma once
// Menu screen 28: clear logs. The up arrow (a touch on its picture or the ABC key) leads to the
// page that picks logs to delete; the down arrow (or DEC) clears every flight log after the
// pilot's confirmation. EXIT, and CLEAR with it, returns to the map. User-interface thread.
#include "platform/ui/CBitmap.h"
#include "ui/SSetupPage.h"

class DLogClear : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 320;
    static constexpr int kSelectButton = 4;
    static constexpr int kSelectText = 1483;
    static constexpr int kClearAllButton = 5;
    static constexpr int kClearAllText = 1484;
    static constexpr int kDeleteScreen = 31;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DLogClear(CWnd* parent);
    ~DLogClear() override;

    bool OnInitDialog() override;
    int OnKey(int key) override;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnSelectLogs();
    void OnClearAll();

    CBitmap m_upPicture;
    CBitmap m_downPicture;
};
