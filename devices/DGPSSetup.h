#pragma once
// Menu screen 51: the receiver's message commands. The pilot sets the elevation mask, sets or
// resets the q-Fix reference (relative, or at a known absolute position kept in [QFixPos]) and
// sends free commands, and reads the receiver's answer. While the page is open nothing goes out
// on the auxiliary port: the receiver's replies would otherwise be echoed to whatever listens
// there. User-interface thread.
#include <string>

#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DGPSSetup : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 139;
    static constexpr int kScreen = 51;
    static constexpr int kAdvancedScreen = 52;
    static constexpr int kRelativeButton = 1758;
    static constexpr int kResetButton = 1754;
    static constexpr int kAbsoluteButton = 1755;
    static constexpr int kLatitudeButton = 1759;
    static constexpr int kLongitudeButton = 1761;
    static constexpr int kElevationButton = 1763;
    static constexpr int kMaskButton = 1579;
    static constexpr int kCommandButton = 1076;
    static constexpr int kLatitudeText = 1760;
    static constexpr int kLongitudeText = 1762;
    static constexpr int kElevationText = 1764;
    static constexpr int kMaskText = 1578;
    static constexpr int kCommandText = 1577;
    static constexpr int kReplyText = 1757;
    static constexpr int kAbsoluteGroup = 1765;
    enum Entry : int {
        kRelativeEntry = 1,
        kResetEntry,
        kAbsoluteEntry,
        kLatitudeEntry,
        kLongitudeEntry,
        kElevationEntry,
        kMaskEntry,
        kCommandEntry
    };
    static constexpr unsigned kReplyTimer = 1;
    static constexpr unsigned kReplyMs = 1000;
    static constexpr double kMaxElevation = 999999.9;
    static constexpr double kFeetPerMetre = 3.280839895013123;
    static constexpr double kMetresPerFoot = 0.3048;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DGPSSetup(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Puts the auxiliary port's output back as it was, however the page is left.
    void OnCancel() override;
    // The reply timer: what the receiver answered, once a second until it answered.
    void OnTimer(uintptr_t id);

    // The buttons.
    void OnSetRelative();
    void OnResetQFix();
    void OnResetAbsolute();
    void OnLatitude();
    void OnLongitude();
    void OnElevation();
    void OnMaskAngle();
    void OnCommandButton();

    // The mask from its text: strictly between 0 and 90, and sent; true when it was taken.
    bool ApplyMask(const std::string& text);
    // Each edited value once it is accepted: kept, and written to [QFixPos]. False when refused.
    bool SetLatitude(double degrees);
    bool SetLongitude(double degrees);
    bool SetElevation(double metres);

    double GetLatitude() const { return m_latitude; }
    double GetLongitude() const { return m_longitude; }
    double GetElevation() const { return m_elevation; }
    double GetMaskAngle() const { return m_maskAngle; }
    // The command line sent last (trimmed, upper case), as the page shows it.
    const std::string& GetCommand() const { return m_command; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnFieldAccepted() override;
    void ShowValues() override;
    DECLARE_MESSAGE_MAP()

private:
    // The elevation in the altitude unit the pilot reads, and its unit text.
    double ShownElevation() const;
    bool AltitudeInFeet() const;
    // Sends one line; false when the receiver's queue refused it.
    static bool Send(const std::string& text);
    static void SetCapture(bool on);
    void StartReplyTimer();
    void DisableButton(int id);

    SVLButton m_buttons[8];
    CFont m_boldFont;
    double m_maskAngle = 0.0;
    std::string m_maskText;
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    double m_elevation = 0.0;
    int m_coordinateStyle = 0;
    std::string m_command;
    bool m_commandPending = false;
    bool m_timerRunning = false;
    int m_savedAuxPortOpen = 0;
    bool m_auxPortRestored = false;
};
