#pragma once
// The on-screen keypad with the day pictures on a white ground. User-interface thread only.
#include "ui/DKeypad.h"

class DKeypadDay : public DKeypad {
public:
    // Creates and shows the pad; it deletes itself when it closes.
    explicit DKeypadDay(CWnd* parent);

    bool OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
