#pragma once
// The numeric keypad of the touch-screen dialogs: one number typed with large keys for the
// digits, the decimal point and, where negatives are allowed, the sign. The first digit starts
// a new number; the caller sets the title, whether negatives are allowed and the value, runs
// it and reads the value back after OK.
#include <string>

#include "cv_util1/CvUtil1Api.h"
#include "platform/ui/CDialog.h"

class CV_UTIL1_API CTouchN : public CDialog {
public:
    static constexpr unsigned kTemplate = 231;
    static constexpr int kValue = 1014;
    static constexpr int kOne = 1015;  // 1 to 9: 1015 to 1023
    static constexpr int kZero = 1024;
    static constexpr int kDecimal = 1025;
    static constexpr int kSign = 1056;

    explicit CTouchN(CWnd* parent = nullptr);
    ~CTouchN() override;

    // One digit: the first since construction starts the number afresh; then each adds a
    // place, before the point or after it.
    void OnButtonHit(double digit);

    int m_bAllowNegative = 0;
    std::string m_strTitle;
    int m_bStarted = 0;
    double m_dDivisor = 10.0;
    int m_bDecimalMode = 0;
    double m_dValue = 0.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnDigit(uint32_t id);
    void OnDecimal();
    void OnSign();

private:
    // The sign key was pressed before the first digit: the new number keeps the sign shown.
    bool m_bSignBeforeDigits = false;

    DECLARE_MESSAGE_MAP()
};
