#pragma once
// The touch-screen calculator the pilot opens from the map view: four functions on doubles
// with one memory, percent, reciprocal, square root and sign change. It exchanges nothing with
// the rest of the program; the view runs it modally and ignores the result, and nothing is kept
// between uses. User-interface thread only.
#include <cstdint>
#include <string>

#include "platform/ui/CDialog.h"
#include "platform/ui/CFont.h"
#include "ui/SVLButton.h"

class DCalculator : public CDialog {
public:
    static constexpr unsigned kTemplate = 2113;
    static constexpr int kDisplay = 2115;
    static constexpr int kMemoryIndicator = 2116;
    static constexpr int kKeyCount = 28;
    // The keys.
    static constexpr int kDigit1 = 2089;  // "1" to "9" are 2089 to 2097
    static constexpr int kDigit0 = 2098;
    static constexpr int kSign = 2099, kPoint = 2100;
    static constexpr int kBackspace = 2088, kClearEntry = 2087, kClear = 2114, kEquals = 2106, kQuit = 2117;
    static constexpr int kDivide = 2105, kMultiply = 2110, kSubtract = 2108, kAdd = 2112;
    static constexpr int kReciprocal = 2107, kSquareRoot = 2109, kPercent = 2111;
    static constexpr int kMemoryClear = 2101, kMemoryRecall = 2102, kMemoryStore = 2103, kMemoryAdd = 2104;
    // What the display shows instead of a number.
    static constexpr const char* kDivideByZero = "Sorry! Cannot divide by Zero";
    static constexpr const char* kNoOperation = "No Valid Operation Performed.";

    explicit DCalculator(CWnd* parent);
    ~DCalculator() override;

    bool OnInitDialog() override;
    // A key, touched.
    void OnKeyButton(unsigned id);

    // The operations.
    enum Operation : int { OP_NONE = 0, OP_ADD = 1, OP_SUBTRACT = 2, OP_MULTIPLY = 3, OP_DIVIDE = 4 };

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    // The display's text read into the display value ("read"), and the value shown ("show").
    void Read();
    void Show();
    void Type(char ch);
    void Operate(int operation);
    // The accumulator and the second operand by the operation; false without one.
    bool Combine(double& out) const;
    void Equals();
    void Percent();
    void Place();

    std::string m_memoryText;
    SVLButton m_keys[kKeyCount];
    CFont m_smallFont;
    CFont m_largeFont;
    double m_display = 0;
    int m_operation = OP_NONE;
    // Set while digits are being appended to the display.
    uint8_t m_typing = 0;
    // Set while an operation waits for its second operand.
    uint8_t m_pending = 0;
    uint8_t m_operandEntered = 0;
    double m_accumulator = 0;
    double m_operand = 0;
    double m_result = 0;
    double m_memory = 0;
};
