#pragma once
// Menu screen 29: logging. Start New Log closes the flight log so the next fix opens a new one;
// Transfer Logs turns logging off, copies every flight log of the data folder to drive D: with
// a progress bar and then offers to delete the logs it copied. BACK returns to the setup page
// the pilot came from, else to the map (with the on-screen keypad in touch input).
// User-interface thread.
#include <string>
#include <vector>

#include "platform/ui/CProgressCtrl.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DLogging : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 375;
    static constexpr int kStartButton = 4;
    static constexpr int kLoggingOffButton = 5;
    static constexpr int kTransferButton = 1753;
    static constexpr int kProgress = 1756;
    enum Entry : int { kStartEntry = 1, kLoggingOffEntry, kTransferEntry };
    static constexpr const char* kSourceFolder = "C:\\Corvane\\Data\\";
    static constexpr const char* kDestinationFolder = "D:\\";
    static constexpr const char* kPattern = "*.log";
    // Drive D:'s index for CVelmoraApp::IsDrivePresent.
    static constexpr int kDriveD = 3;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DLogging(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    void StartNewLog();
    void TransferLogs();

    // Files counted, then copied, then deleted.
    int m_count = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;

private:
    void SetProgress(int position);
    // The pilot is told of a log that could not be copied; it stays in the data folder.
    static void ShowCopyFailed(const std::string& path);

    SVLButton m_start;
    SVLButton m_loggingOff;
    SVLButton m_transfer;
    CProgressCtrl m_progress;
    bool m_busy = false;
};
