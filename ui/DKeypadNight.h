#pragma once
// The on-screen keypad with the night pictures on a black ground. User-interface thread only.
#include "ui/DKeypad.h"

class DKeypadNight : public DKeypad {
public:
    // Creates and shows the pad; it deletes itself when it closes.
    explicit DKeypadNight(CWnd* parent);

    bool OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
