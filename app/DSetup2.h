#pragma once
// Menu screen 2: the second setup page: a row of ways to the logging, flow-controller, screen,
// lightbar, units and navigation-system pages and, for the gate controller, to its blend-profile
// pages, drawn inside a frame of their own. User-interface thread.
#include <string>

#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DSetup2 : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 506;
    static constexpr int kLoggingButton = 1132;
    static constexpr int kFlowButton = 1133;
    static constexpr int kSingleProfileButton = 1605;
    static constexpr int kBlendsButton = 1728;
    static constexpr int kProfileLabel = 1729;
    static constexpr int kScreenButton = 1167;
    static constexpr int kLightBarButton = 1165;
    static constexpr int kUnitsButton = 1166;
    static constexpr int kUnitSystemLabel = 1170;
    static constexpr int kNavSystemButton = 1168;
    // The screen each button opens, by its place in the focus table.
    struct Way {
        int button;
        int screen;
    };
    static constexpr Way kWays[8] = {
        {kLoggingButton, 30}, {kFlowButton, 39},   {kSingleProfileButton, 59}, {kBlendsButton, 57},
        {kScreenButton, 5},   {kLightBarButton, 34}, {kUnitsButton, 53},        {kNavSystemButton, 9},
    };
    static constexpr int kAdvancedScreen = 3;
    // The frame round the blend-profile buttons, client pixels, closed.
    static constexpr POINT kFrame[9] = {{9, 75},   {190, 75},  {190, 67}, {453, 67}, {453, 232},
                                        {190, 232}, {190, 154}, {9, 154},  {9, 75}};

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DSetup2(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    void OnPaint();
    void RefreshPage();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The button's screen; the logging page is told it came from here.
    void Open(int button);
    // The gate controller's blend profiles are set up from here.
    static bool BlendKind();

    SVLButton m_buttons[8];
    CFont m_boldFont;

    DECLARE_MESSAGE_MAP()
};
