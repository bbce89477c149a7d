#pragma once
// The transfer page's small modal prompt. In direction mode it asks which way to copy (from
// the data folder to the USB stick or card, or back), shortened to those two buttons; in
// overwrite mode it names the file already at the destination and asks YES, YES TO ALL (only
// where a transfer can hold more than one file) or NO. The button writes its answer into the
// page and ends the prompt. The keypad works it while its own loop runs: ABC and DEC move the
// focus, SAVE and ENTER press the focused button. User-interface thread.
#include "platform/ui/CFont.h"
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class DTransferFiles;

class DTransferMscl : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 565;
    static constexpr int kFirstButton = 1749;
    static constexpr int kSecondButton = 1750;
    static constexpr int kNoButton = 1751;
    static constexpr int kText = 1752;
    enum Mode : int { kDirection = 0, kOverwrite = 1 };
    // The window ends this many pixels below the second button in direction mode.
    static constexpr int kShortMargin = 20;

    DTransferMscl(CWnd* parent, DTransferFiles* holder, int mode);
    ~DTransferMscl() override;

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Ends the modal run; the caller deletes the prompt.
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnKeypadSave() { DispatchKey(static_cast<int>(VK_BACK)); }
    DECLARE_MESSAGE_MAP()

private:
    void Answer(int answer);

    DTransferFiles* m_holder;
    int m_mode;
    SVLButton m_buttons[3];
    CFont m_font;
};
