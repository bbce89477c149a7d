#pragma once
// Menu screen 30: logging setup. The job, pilot and aircraft names written into the flight log,
// the interval between position records, the ground speed from which the aircraft is logged and
// a new log per job, typed on the on-screen keyboard and number pad by touch or in the field-edit
// popup by keypad; from here the pilot reaches the file transfer, log view and log clear pages.
// A job renamed here starts a new log when the page closes (Log Per Job on) or is written over
// the open log's job record (off). User-interface thread.
#include <string>

#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DLogSetup : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 346;
    static constexpr int kNameButton = 1341;
    static constexpr int kPilotButton = 1342;
    static constexpr int kAircraftButton = 1343;
    static constexpr int kNameValue = 1344;
    static constexpr int kPilotValue = 1345;
    static constexpr int kAircraftValue = 1346;
    static constexpr int kIntervalButton = 1301;
    static constexpr int kIntervalValue = 1223;
    static constexpr int kIntervalUnit = 1335;
    static constexpr int kSpeedButton = 1302;
    static constexpr int kSpeedValue = 1005;
    static constexpr int kSpeedUnit = 1161;
    static constexpr int kLogPerJobButton = 1305;
    static constexpr int kLogPerJobValue = 1006;
    static constexpr int kTransferButton = 1738;
    static constexpr int kViewButton = 1303;
    static constexpr int kClearButton = 1304;
    enum Entry : int {
        kNameEntry = 1,
        kPilotEntry,
        kAircraftEntry,
        kIntervalEntry,
        kSpeedEntry,
        kTransferEntry,
        kViewEntry,
        kClearEntry,
        kLogPerJobEntry,
    };
    // The longest name the popup takes.
    static constexpr size_t kMaxKeypadName = 11;
    // The intervals the pilot may set, seconds: the logging controller takes no more than 60.
    static constexpr double kMinInterval = 0.2;
    static constexpr double kMaxInterval = 60.0;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DLogSetup(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Whatever closes the page: a renamed job's new log or job record, then the window goes.
    void OnCancel() override;

    void UpdateDisplay();
    void ShowValues() override { UpdateDisplay(); }

    // An interval from the number pad and from the popup as it is stored; the popup's is
    // negative when refused.
    static double TouchInterval(double typed);
    static double KeypadInterval(double typed);
    // The interval's and the speed threshold's entries (the speed in the pilot's unit), for the
    // pad and the keypad's popup alike.
    static NumberEntry IntervalEntry();
    static NumberEntry SpeedEntry();

    // The job name at open: what the page compares with as it closes.
    std::string m_jobAtOpen;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;

private:
    // The speed unit's index into the unit tables, and metres per second to it.
    static int SpeedUnit();
    static double SpeedFactor();
    // The touch editors and the page's buttons, by focus entry.
    void RunEntry(int entry);
    void EditName(int entry);
    void EditInterval();
    void EditSpeed();
    void ToggleLogPerJob();
    // The popup's accept key for the focused entry: false when refused.
    bool AcceptTyped();
    bool AcceptName();

    SVLButton m_buttons[9];
};
