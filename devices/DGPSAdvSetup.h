#pragma once
// Menu screen 52: the receiver's output rate and WAAS satellite. A new rate is sent at once; a
// new satellite is kept in the document and, when the pilot agrees to wait, the receiver is
// configured again, its progress shown until it is done. User-interface thread.
#include <memory>

#include "platform/ui/CComboBox.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class SMsgBox;

class DGPSAdvSetup : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 140;
    static constexpr int kScreen = 52;
    static constexpr int kRateButton = 1766;
    static constexpr int kRateList = 1767;
    static constexpr int kWaasButton = 2142;
    static constexpr int kWaasList = 2143;
    enum Entry : int { kRateEntry = 1, kWaasEntry };
    static constexpr int kRateCount = 3;
    static constexpr int kWaasCount = 4;
    static constexpr unsigned kConfigTimer = 1;
    static constexpr unsigned kConfigMs = 100;
    static constexpr unsigned kItemHeight = 30;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DGPSAdvSetup(CWnd* parent);
    ~DGPSAdvSetup() override;

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Stops the progress timer and takes the status window down.
    void OnCancel() override;
    // The receiver's configuration after a new satellite: its progress until done or failed.
    void OnTimer(uintptr_t id);

    // A rate item chosen (0 5 Hz, 1 10 Hz, else 20 Hz): sent and kept in the document.
    void ApplyRate(int item);
    // A satellite item chosen: kept in the document, then, when the pilot agrees, configured.
    void ApplyWaas(int item);

    // The status window while the receiver is configured; null otherwise.
    SMsgBox* GetStatusWindow() const { return m_status.get(); }
    bool IsConfiguring() const { return m_timerRunning; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ShowValues() override;
    DECLARE_MESSAGE_MAP()

private:
    void StopConfiguring();
    CComboBox& FocusedList();

    SVLButton m_buttons[2];
    CComboBox m_rateList;
    CComboBox m_waasList;
    std::unique_ptr<SMsgBox> m_status;
    // The item ABC and DEC reached in the focused list.
    int m_remembered = -1;
    bool m_timerRunning = false;
};
