#pragma once
// Menu screen 9: the navigation system. The pilot sets the forward prediction, how far ahead
// (in milliseconds of flight) the map and the guidance place the aircraft, and, with a receiver
// that runs two applications (type "MQR"), sees them and switches between them. The serial
// receiver and the simulator run one, so for them the switch stays hidden. User-interface
// thread.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DNavSysSetup : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 504;
    static constexpr int kPredictionButton = 1449;
    static constexpr int kPredictionValue = 1450;
    static constexpr int kPredictionUnit = 1451;
    static constexpr int kSwitchButton = 1452;
    static constexpr int kApplicationsText = 1465;
    enum Entry : int { kPredictionEntry = 1, kSwitchEntry };
    static constexpr int kMaxMilliseconds = 9999;
    // The receiver's answers: the first within a second, up to three more lines half a second
    // each; after a switch the receiver restarts for two seconds, or its notice stands for five.
    static constexpr int kReplyMs = 1000;
    static constexpr int kMoreLines = 3;
    static constexpr int kMoreLineMs = 500;
    static constexpr uint32_t kRestartMs = 2000;
    static constexpr uint32_t kNoticeMs = 5000;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DNavSysSetup(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    // Asks the receiver which applications it runs; with any receiver but an "MQR" the switch
    // is hidden and the text says there is nothing to switch. Then the forward prediction.
    void QueryApplications();
    void ShowForwardPrediction();
    // The receiver's other application: asked for, its notice shown, then asked again.
    void SwitchApplications();

    // The receiver's application names: the fields after the first and the second comma of its
    // "JAPP" line ("$>JAPP,WAAS,OMNI"); a name the line does not hold is left as it was.
    static void ReadApplications(const std::string& line, std::string& first, std::string& second);

    // The two applications' names and the text shown for them.
    const std::string& GetApplication(int index) const { return index == 0 ? m_application1 : m_application2; }
    const std::string& GetApplicationsText() const { return m_applicationsText; }
    // Test seam: the wait while the receiver restarts.
    void SetWaitForTest(std::function<void(uint32_t)> wait) { m_wait = std::move(wait); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ShowValues() override { ShowForwardPrediction(); }

private:
    void OnPredictionButton();
    int ShownMilliseconds() const;

    SVLButton m_buttons[2];
    std::string m_applicationsText;
    std::string m_application1;
    std::string m_application2;
    std::function<void(uint32_t)> m_wait;
};
