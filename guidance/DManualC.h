#pragma once
// Menu screen 26: manual point C. Instead of flying to point C the pilot fixes the extent of a
// racetrack-type pattern by a swath count or a distance from the A/B line, on the side chosen;
// ENTER puts C there and goes back to the map, EXIT leaves without a change. User-interface
// thread.
#include "platform/ui/CBitmap.h"
#include "guidance/SSwathSpanPage.h"
#include "ui/SVLButton.h"

class DManualC : public SSwathSpanPage {
public:
    static constexpr unsigned kTemplate = 516;
    static constexpr int kSideButton = 1466;
    static constexpr int kDistanceButton = kSpanButton;
    static constexpr int kSideText = 1467;
    static constexpr int kDistanceText = kSpanText;
    // ENTER sits where the other pages have EXIT, EXIT where they have BACK.
    static constexpr int kEnterButton = 1104;
    static constexpr int kCancelButton = 3;
    enum Entry : int { kSideEntry = 1, kCountEntry, kDistanceEntry };
    static constexpr int kInitialCount = 10;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DManualC(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    void ShowValues() override;

    void OnSide();
    // C at the distance on the side chosen, then back to the map.
    void OnEnter();

    int GetSide() const { return m_side; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;
    void OnFieldAccepted() override;

private:
    SVLButton m_buttons[3];
    CBitmap m_enterPicture;
    CBitmap m_cancelPicture;
    int m_side = 0;
};
