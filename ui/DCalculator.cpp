/*
 * A four-function calculator with memory, laid out from the kKeys table, which drives both the
 * template and the font of each key. The display edit is the typing surface and, through
 * DoDataExchange, also the double m_display. Type, Backspace and the sign key work on its text,
 * Read pulls that text into m_display, and Show writes m_display back. The left operand is kept in
 * m_accumulator and the waiting operation in m_operation. The flags m_typing, m_pending and
 * m_operandEntered decide whether a digit starts a new number and whether = or a second operator
 * has something to combine.
 */
#include "ui/DCalculator.h"

#include <cmath>

#include "platform/ui/WinUser.h"
#include "ui/OverMapView.h"

namespace {

// One key: its place (dialog units), its legend and whether it takes the large font.
struct Key {
    int id;
    const char* legend;
    int x, y, cx, cy;
    bool large;
};

// The key grid in dialog units. kCol[0] holds the function keys, kCol[1] to kCol[3] the digit pad
// and kCol[4] the operators. kRow[4] is the memory row.
constexpr int kW = 50, kH = 36;
constexpr int kCol[] = {8, 66, 122, 178, 238};
constexpr int kRow[] = {44, 86, 128, 170, 224};
constexpr int kRightX = 300, kRightW = 98;

// DoDataExchange binds m_keys[i] to kKeys[i].id, so the order of this table is the order of
// m_keys.
const Key kKeys[DCalculator::kKeyCount] = {
    {DCalculator::kDigit1 + 6, "7", kCol[1], kRow[0], kW, kH, true},
    {DCalculator::kDigit1 + 7, "8", kCol[2], kRow[0], kW, kH, true},
    {DCalculator::kDigit1 + 8, "9", kCol[3], kRow[0], kW, kH, true},
    {DCalculator::kDigit1 + 3, "4", kCol[1], kRow[1], kW, kH, true},
    {DCalculator::kDigit1 + 4, "5", kCol[2], kRow[1], kW, kH, true},
    {DCalculator::kDigit1 + 5, "6", kCol[3], kRow[1], kW, kH, true},
    {DCalculator::kDigit1, "1", kCol[1], kRow[2], kW, kH, true},
    {DCalculator::kDigit1 + 1, "2", kCol[2], kRow[2], kW, kH, true},
    {DCalculator::kDigit1 + 2, "3", kCol[3], kRow[2], kW, kH, true},
    {DCalculator::kDigit0, "0", kCol[1], kRow[3], kW, kH, true},
    {DCalculator::kSign, "+/-", kCol[2], kRow[3], kW, kH, true},
    {DCalculator::kPoint, ".", kCol[3], kRow[3], kW, kH, true},
    {DCalculator::kReciprocal, "1/x", kCol[0], kRow[0], kW, kH, false},
    {DCalculator::kSquareRoot, "sqrt", kCol[0], kRow[1], kW, kH, false},
    {DCalculator::kPercent, "%", kCol[0], kRow[2], kW, kH, false},
    {DCalculator::kDivide, "\xC3\xB7", kCol[4], kRow[0], kW, kH, true},
    {DCalculator::kMultiply, "\xC3\x97", kCol[4], kRow[1], kW, kH, true},
    {DCalculator::kSubtract, "-", kCol[4], kRow[2], kW, kH, true},
    {DCalculator::kAdd, "+", kCol[4], kRow[3], kW, kH, true},
    {DCalculator::kQuit, "Quit", kRightX, 6, kRightW, 30, true},
    {DCalculator::kBackspace, "Backspace", kRightX, kRow[0], kRightW, kH, false},
    {DCalculator::kClearEntry, "CE", kRightX, kRow[1], kRightW, kH, false},
    {DCalculator::kClear, "C", kRightX, kRow[2], kRightW, kH, false},
    {DCalculator::kEquals, "=", kRightX, kRow[3], kRightW, 90, true},
    {DCalculator::kMemoryClear, "MC", kCol[0], kRow[4], kW, kH, false},
    {DCalculator::kMemoryRecall, "MR", kCol[1], kRow[4], kW, kH, false},
    {DCalculator::kMemoryStore, "MS", kCol[2], kRow[4], kW, kH, false},
    {DCalculator::kMemoryAdd, "M+", kCol[3], kRow[4], kW, kH, false},
};

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DCalculator::kTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t.cx = 406;
    t.cy = 273;
    t.caption = "Calculator";
    t.items.push_back({DCalculator::kDisplay, "EDIT", "0", WS_VISIBLE | WS_BORDER | ES_RIGHT, 8, 8, 256, 23});
    t.items.push_back({DCalculator::kMemoryIndicator, "STATIC", "", WS_VISIBLE | SS_CENTER, 268, 8, 26, 23});
    for (const Key& k : kKeys)
        t.items.push_back({k.id, "BUTTON", k.legend, WS_VISIBLE | WS_TABSTOP, k.x, k.y, k.cx, k.cy});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// Pixels left of the map view's right edge (x at least kMinX), and above its top.
constexpr int kRightGap = 10;
constexpr int kMinX = 2;
constexpr int kAbove = 40;

}  // namespace

// Only ids from kClearEntry to kQuit reach OnKeyButton, so a key whose id lay outside that range
// would never be handled.
BEGIN_MESSAGE_MAP(DCalculator, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, DCalculator::kClearEntry, DCalculator::kQuit, OnKeyButton)
END_MESSAGE_MAP()

DCalculator::DCalculator(CWnd* parent) : CDialog(kTemplate, parent) {}

DCalculator::~DCalculator()
{
    m_smallFont.DeleteObject();
    m_largeFont.DeleteObject();
}

void DCalculator::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (int i = 0; i < kKeyCount; ++i)
        DDX_Control(dx, kKeys[i].id, m_keys[i]);
    DDX_Text(dx, kDisplay, m_display);
    DDX_Text(dx, kMemoryIndicator, m_memoryText);
}

bool DCalculator::OnInitDialog()
{
    // A plain CDialog: no keypad accelerators or focus table are set up.
    CDialog::OnInitDialog();
    m_smallFont.CreateFont(26, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_largeFont.CreateFont(36, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (const Key& k : kKeys)
        if (CWnd* key = GetDlgItem(k.id))
            key->SetFont(k.large ? &m_largeFont : &m_smallFont);
    for (int id : {kDisplay, kMemoryIndicator})
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(&m_largeFont);
    Place();
    return true;
}

void DCalculator::Place()
{
    PlaceOverMapView(*this, m_pParentWnd, kRightGap, kMinX, kAbove);
}

void DCalculator::Read()
{
    // A text that is no number leaves the value as it was.
    UpdateData(true);
}

void DCalculator::Show()
{
    UpdateData(false);
}

void DCalculator::Type(char ch)
{
    std::string text = GetDlgItemText(kDisplay);
    // A digit replaces the text when the display shows only "0" or when the last key finished a
    // number (m_typing 0). So after 5 and +, a 3 starts a fresh "3".
    if (text == "0" || !m_typing)
        text = std::string(1, ch);
    else
        text += ch;
    SetDlgItemText(kDisplay, text);
    m_typing = 1;
    m_operandEntered = 1;
}

// Returns false and leaves out unchanged when no operation is waiting.
bool DCalculator::Combine(double& out) const
{
    switch (m_operation) {
    case OP_ADD:
        out = m_accumulator + m_operand;
        return true;
    case OP_SUBTRACT:
        out = m_accumulator - m_operand;
        return true;
    case OP_MULTIPLY:
        out = m_accumulator * m_operand;
        return true;
    case OP_DIVIDE:
        out = m_accumulator / m_operand;
        return true;
    default:
        return false;
    }
}

void DCalculator::Equals()
{
    // Example: 8, -, 3, =. Operate stored 8 and OP_SUBTRACT, and typing 3 set m_operandEntered, so
    // Combine gives 5. The 5 becomes both the display and the accumulator. Pressing = again finds
    // m_operandEntered 0 and shows 5 unchanged.
    Read();
    m_operand = m_display;
    // A number alone is its own result, not the result of an earlier sum.
    if (m_operandEntered && !Combine(m_result))
        m_result = m_operand;
    m_display = m_result;
    m_accumulator = m_result;
    m_typing = 0;
    m_pending = 0;
    m_operandEntered = 0;
    Show();
}

void DCalculator::Operate(int operation)
{
    Read();
    // Setting this first makes Equals combine even when no digit followed the operator, so 2, +, +
    // gives 4.
    m_operandEntered = 1;
    // Example: 2, +, 3, *. The * finds + waiting, Equals turns 2 + 3 into 5 in the accumulator,
    // and * then waits on 5.
    if (m_pending) {
        // The waiting operation is completed first, so sums run left to right.
        Equals();
        m_operation = operation;
        m_pending = 1;
        return;
    }
    m_accumulator = m_display;
    m_operation = operation;
    m_typing = 0;
    m_pending = 1;
}

// Applies the waiting operation and divides by 100: 200, +, 10, % gives 210 and shows 2.1. Unlike
// Equals, it leaves m_pending and m_operation as they were.
void DCalculator::Percent()
{
    Read();
    m_operand = m_display;
    if (!Combine(m_result)) {
        // With nothing waiting, the display shows kNoOperation text and no value changes.
        SetDlgItemText(kDisplay, kNoOperation);
        return;
    }
    m_result /= 100;
    m_display = m_result;
    m_accumulator = m_result;
    m_typing = 0;
    Show();
}

void DCalculator::OnKeyButton(unsigned id)
{
    const int key = static_cast<int>(id);
    // Keys 1 to 9 have consecutive ids from kDigit1, so the offset gives the character. 0 has an
    // id of its own.
    if (key >= kDigit1 && key <= kDigit1 + 8) {
        Type(static_cast<char>('1' + (key - kDigit1)));
        return;
    }
    switch (key) {
    case kDigit0:
        Type('0');
        break;
    case kPoint:
        Type('.');
        break;
    case kBackspace: {
        std::string text = GetDlgItemText(kDisplay);
        // Edits only the text, and the double catches up at the next Read. Removing the last
        // character leaves an empty display.
        if (!text.empty()) {
            text.pop_back();
            SetDlgItemText(kDisplay, text);
        }
        break;
    }
    // C clears only the display and the typing state. It keeps the accumulator, operand and
    // waiting operation, which CE below resets.
    case kClear:
        m_display = 0;
        Show();
        m_typing = 0;
        m_operandEntered = 0;
        break;
    case kClearEntry:
        m_accumulator = m_operand = m_result = 0;
        m_operation = OP_NONE;
        m_display = 0;
        Show();
        m_typing = 0;
        m_pending = 0;
        m_operandEntered = 0;
        break;
    case kAdd:
        Operate(OP_ADD);
        break;
    case kSubtract:
        Operate(OP_SUBTRACT);
        break;
    case kMultiply:
        Operate(OP_MULTIPLY);
        break;
    case kDivide:
        Operate(OP_DIVIDE);
        break;
    case kEquals:
        Equals();
        break;
    case kPercent:
        Percent();
        break;
    case kReciprocal:
        Read();
        // Zero has no reciprocal, so kDivideByZero text is shown instead and m_display keeps its
        // 0.
        if (m_display != 0) {
            m_display = 1 / m_display;
            Show();
        } else {
            SetDlgItemText(kDisplay, kDivideByZero);
        }
        m_typing = 0;
        break;
    case kSquareRoot:
        Read();
        m_display = std::sqrt(m_display);
        Show();
        m_typing = 0;
        break;
    case kSign: {
        // Toggles a leading minus on the text itself, so it works in the middle of typing. An
        // empty display becomes "-".
        std::string text = GetDlgItemText(kDisplay);
        if (!text.empty() && text[0] == '-')
            text.erase(0, 1);
        else
            text.insert(0, "-");
        SetDlgItemText(kDisplay, text);
        break;
    }
    case kMemoryClear:
        m_memory = 0;
        // Emptying m_memoryText clears the M indicator when Show runs.
        m_memoryText.clear();
        m_typing = 0;
        Show();
        break;
    case kMemoryRecall:
        m_display = m_memory;
        Show();
        m_typing = 0;
        break;
    case kMemoryStore:
        Read();
        m_memory = m_display;
        m_memoryText = "M";
        Show();
        m_typing = 0;
        break;
    case kMemoryAdd:
        Read();
        // M+ leaves the indicator text alone, so it shows M only if MS set it earlier.
        m_memory += m_display;
        Show();
        m_typing = 0;
        break;
    case kQuit:
        OnCancel();
        break;
    default:
        break;
    }
}
