#pragma once
// Menu screen 49: tracking setup. Switches tracking on and off, chooses the link (cellular TCP,
// Iridium satellite, auto), sets the aerial report's interval, shows whether a modem answers and
// shows and resets the byte counters. The changes go to the live telemetry manager and the
// application's [HQ Data] values at once; closing writes OrnwellHQ.ini.
//
// With the keypad, SAVE or ENTER acts on the focused button or drops its list; with a list
// dropped ABC and DEC step through it and SAVE or ENTER takes the choice. User-interface thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/CComboBox.h"
#include "platform/ui/CFont.h"
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class CTelemetryManager;

// A byte count as the page shows it: the number cut to 7 characters and the message key of its
// unit (bytes, KB, MB or GB).
struct ByteCountText {
    std::string number;
    uint32_t unitKey = 0;
};
ByteCountText FormatByteCount(double value);

class DHQTracker : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 625;
    static constexpr int kTrackingButton = 2005;
    static constexpr int kRateButton = 2015;
    static constexpr int kRateList = 2018;
    static constexpr int kStatusText = 2019;
    static constexpr int kResetTotalButton = 2025;
    static constexpr int kResetCurrentButton = 2026;
    static constexpr int kTotalField = 2029;
    static constexpr int kCurrentField = 2030;
    static constexpr int kTotalLabel = 2031;
    static constexpr int kCurrentLabel = 2032;
    static constexpr int kConnectionButton = 2034;
    static constexpr int kConnectionList = 2035;
    static constexpr int kRateUnit = 2036;
    // The focus entries, in the order ABC and DEC walk them.
    enum Entry : int { kTrackingEntry = 1, kRateEntry, kConnectionEntry, kResetTotalEntry, kResetCurrentEntry };
    // Window timers: the counters and status every 750 ms; the rate list waits for a channel.
    static constexpr uintptr_t kRefreshTimer = 1;
    static constexpr uintptr_t kChannelTimer = 3;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DHQTracker(CWnd* parent);
    ~DHQTracker() override;

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Writes OrnwellHQ.ini, then closes.
    void OnCancel() override;

    void FillRateList();
    void FillConnectionList();
    void UpdateModemStatusText();
    void UpdateTrackingButtonText();
    void OnTimer(uintptr_t id);

    void OnTrackingToggle();
    void OnConnectionSelected();
    void OnRateSelected();
    void OnResetTotal();
    void OnResetCurrent();

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnSetupButton();
    void OnRateButton() { OpenList(m_rateList); }
    void OnConnectionButton() { OpenList(m_connectionList); }
    DECLARE_MESSAGE_MAP()

private:
    // Gives the auxiliary port back from the external GPS simulator.
    static void ReleaseExternalSimulator();
    // Whether the page is alive and still the one shown, after a wait that may have ended it.
    static bool StillShown(const DHQTracker* page, const std::shared_ptr<const bool>& alive);
    void OpenList(CComboBox& list);
    void EnableRateControls(bool enable);
    // The byte-count fields, the status line and the tracking button.
    void RefreshFields();

    SVLButton m_buttons[5];
    CComboBox m_rateList;
    CComboBox m_connectionList;
    std::string m_totalText;
    std::string m_currentText;
    CFont m_bigFont;
    CFont m_labelFont;
    CTelemetryManager* m_manager = nullptr;
    int m_rateCount = 6;
    int m_connectionCount = 3;
    // The list dropped by the keypad, and the entry ABC and DEC have reached in it.
    CComboBox* m_openList = nullptr;
    int m_listIndex = -1;
};
