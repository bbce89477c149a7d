#pragma once
// The letter legend under the field-edit popup while it takes letters: which letters each
// digit key of the hardware keypad carries when tapped again and again. It is shown disabled
// and never takes the focus; the popup that made it closes it. User-interface thread only.
#include "platform/ui/CFont.h"
#include "ui/SVLDialog.h"

class DAlphaKeys : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 480;
    static constexpr int kLegend = 1414;
    static constexpr const char* kLegendText =
        "  1    2    3    4    5 \r\nSPACE ABC  DEF  GHI  JKL\r\n\r\n    6    7     8    9  \r\n"
        "   MNO  PQRS  TUV  WXYZ\r\n";

    // Makes and shows the legend, disabled; without a parent it stands on its own.
    explicit DAlphaKeys(CWnd* parent);
    ~DAlphaKeys() override;

    bool OnInitDialog() override;

private:
    CFont m_legendFont;
};
