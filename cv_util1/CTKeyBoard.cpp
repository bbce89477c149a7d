/*
 * Builds the keyboard's dialog template in code and registers it, then runs its keys. The message
 * map sends every character key to OnKey, which turns the key's id into a character and hands it
 * to EditString; the arrow keys move the caret on their own. EditString and the caret helpers read
 * and write the edit window directly and step over whole UTF-8 characters. DoDataExchange ties
 * m_strText to the edit.
 */
#include "cv_util1/CTKeyBoard.h"

#include <algorithm>

#include "cv_util1/DialogSupport.h"
#include "platform/ui/Resources.h"

namespace {

// Keys on a pitch of 36 x 31 dialog units, eleven to a row.
constexpr int kKeyW = 33;
constexpr int kKeyH = 28;
constexpr int kPitchX = 36;
constexpr int kPitchY = 31;
constexpr int kTop = 30;

constexpr uint32_t kKeyStyle = WS_VISIBLE | BS_PUSHBUTTON;
constexpr uint32_t kImageKeyStyle = WS_VISIBLE | BS_PUSHBUTTON | BS_BITMAP;

// Each key starts on the pitch grid. A key spanning `columns` cells is columns * 36 - 3 wide, so
// it ends with the same 3-unit gap as a single key. For example, a six-cell space bar is 213 wide,
// and column 10 of row 0 sits at x 364, y 30.
plat::DialogItemTemplate Key(int id, const char* text, int column, int row, int columns = 1,
                             uint32_t style = kKeyStyle)
{
    return {id, "BUTTON", text, style, 4 + column * kPitchX, kTop + row * kPitchY, columns * kPitchX - (kPitchX - kKeyW),
            kKeyH};
}

plat::DialogTemplate KeyBoardTemplate()
{
    plat::DialogTemplate t;
    t.id = CTKeyBoard::kTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    // Eleven columns give a width of 400. The last key ends at 364 + 33 = 397, leaving the same
    // 3-unit margin. Row 4 ends at 154 + 28 = 182, within the height of 186.
    t.cx = 4 + 11 * kPitchX;
    t.cy = kTop + 5 * kPitchY + 1;
    t.caption = "Enter String";
    t.fontFace = "Arial";
    t.fontPoints = 14;
    t.items.push_back({CTKeyBoard::kEdit, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4,
                       11 * kPitchX - (kPitchX - kKeyW), 21});
    static const char* const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int i = 0; i < 10; ++i) {
        // The digit ids are not contiguous. Column 0 is kOne, columns 1 to 8 are kTwo to kTwo + 7,
        // and column 9 is kZero.
        const int id = i == 0 ? CTKeyBoard::kOne : i == 9 ? CTKeyBoard::kZero : CTKeyBoard::kTwo + i - 1;
        t.items.push_back(Key(id, digits[i], i, 0));
    }
    t.items.push_back(Key(CTKeyBoard::kBackspace, "Back", 10, 0, 1, kImageKeyStyle));
    static const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    for (int row = 0; row < 3; ++row) {
        int column = 0;
        for (const char* c = rows[row]; *c; ++c, ++column) {
            const char letter[2] = {*c, '\0'};
            // A letter's id is its offset from 'A', so Q in column 0 of the first letter row gets
            // kFirstLetter + 16.
            t.items.push_back(Key(CTKeyBoard::kFirstLetter + (*c - 'A'), letter, column, row + 1));
        }
    }
    t.items.push_back(Key(CTKeyBoard::kDelete, "Del", 10, 1));
    t.items.push_back(Key(CTKeyBoard::kColon, ":", 9, 2, 1, kImageKeyStyle));
    t.items.push_back(Key(CTKeyBoard::kBackslash, "\\", 10, 2, 1, kImageKeyStyle));
    t.items.push_back(Key(CTKeyBoard::kPoint, ".", 7, 3, 1, kImageKeyStyle));
    t.items.push_back(Key(CTKeyBoard::kStar, "*", 8, 3));
    t.items.push_back(Key(CTKeyBoard::kLeft, "<-", 9, 3, 1, kImageKeyStyle));
    t.items.push_back(Key(CTKeyBoard::kRight, "->", 10, 3, 1, kImageKeyStyle));
    t.items.push_back(Key(CTKeyBoard::kSpace, "(space)", 0, 4, 6));
    t.items.push_back(Key(IDOK, "Enter", 6, 4, 3, kKeyStyle | BS_DEFPUSHBUTTON));
    t.items.push_back(Key(IDCANCEL, "Cancel", 9, 4, 2));
    return t;
}

// Registered when the library is loaded, so the CDialog constructor can find kTemplate.
const plat::DialogTemplateRegistrar s_keyBoardTemplate{KeyBoardTemplate()};

// The character each key puts in; 0 for the keys with other work.
char CharOfKey(uint32_t id)
{
    if (id >= CTKeyBoard::kFirstLetter && id < CTKeyBoard::kFirstLetter + 26)
        return static_cast<char>('A' + (id - CTKeyBoard::kFirstLetter));
    // The eight ids from kTwo give '2' to '9'. Backspace and delete return the codes that
    // EditString treats as removals rather than as text.
    if (id >= CTKeyBoard::kTwo && id < CTKeyBoard::kTwo + 8)
        return static_cast<char>('2' + (id - CTKeyBoard::kTwo));
    switch (id) {
    case CTKeyBoard::kOne: return '1';
    case CTKeyBoard::kZero: return '0';
    case CTKeyBoard::kSpace: return ' ';
    case CTKeyBoard::kBackslash: return '\\';
    case CTKeyBoard::kColon: return ':';
    case CTKeyBoard::kPoint: return '.';
    case CTKeyBoard::kStar: return '*';
    case CTKeyBoard::kBackspace: return '<';
    case CTKeyBoard::kDelete: return '^';
    default: return 0;
    }
}

// The text is UTF-8 and the caret a byte offset: a step moves over a whole character.
bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps back over continuation bytes to the lead byte. For "aé" (bytes 61 C3 A9), position 3 goes
// back to 1, so backspace removes both bytes of é. NextChar does the same forward, from 1 to 3.
size_t PrevChar(const std::string& text, size_t pos)
{
    if (pos == 0)
        return 0;
    --pos;
    while (pos > 0 && IsContinuation(text[pos]))
        --pos;
    return pos;
}

size_t NextChar(const std::string& text, size_t pos)
{
    if (pos >= text.size())
        return text.size();
    ++pos;
    while (pos < text.size() && IsContinuation(text[pos]))
        ++pos;
    return pos;
}

// Counts lead bytes, which is the number of characters, not bytes; EditString measures kMaxText
// this way.
size_t Characters(const std::string& text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

}  // namespace

// The ranges skip kEdit (1047), kLeft and kRight (1066, 1067), which are not character keys.
// kSpace to kPoint includes kBackspace.
BEGIN_MESSAGE_MAP(CTKeyBoard, CDialog)
ON_COMMAND_RANGE(CTKeyBoard::kFirstLetter, CTKeyBoard::kFirstLetter + 25, OnKey)
ON_COMMAND_RANGE(CTKeyBoard::kSpace, CTKeyBoard::kPoint, OnKey)
ON_COMMAND_RANGE(CTKeyBoard::kOne, CTKeyBoard::kOne, OnKey)
ON_COMMAND_RANGE(CTKeyBoard::kTwo, CTKeyBoard::kZero, OnKey)
ON_COMMAND_RANGE(CTKeyBoard::kDelete, CTKeyBoard::kStar, OnKey)
ON_BN_CLICKED(CTKeyBoard::kLeft, OnCaretLeft)
ON_BN_CLICKED(CTKeyBoard::kRight, OnCaretRight)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTKeyBoard::CTKeyBoard(CWnd* parent) : CDialog(kTemplate, parent) {}

CTKeyBoard::~CTKeyBoard() = default;

void CTKeyBoard::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kEdit, m_Edit);
    DDX_Text(dx, kEdit, m_strText);
}

bool CTKeyBoard::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Edit.SetLimitText(kMaxText);
    SetWindowText(m_strTitle);
    // When a picture fails to load, that key keeps its text caption.
    cvutil::SetButtonPicture(*this, kBackspace, m_bmpBackspace, 538);
    cvutil::SetButtonPicture(*this, kBackslash, m_bmpBackslash, 537);
    cvutil::SetButtonPicture(*this, kColon, m_bmpColon, 535);
    cvutil::SetButtonPicture(*this, kPoint, m_bmpPoint, 536);
    cvutil::SetButtonPicture(*this, kLeft, m_bmpLeft, 539);
    cvutil::SetButtonPicture(*this, kRight, m_bmpRight, 540);
    ShowCaret(m_Edit.GetWindowText().size());
    return false;  // the edit has the focus
}

void CTKeyBoard::OnShowWindow(bool show, uint32_t)
{
    // The edit takes the focus each time the dialog is shown. This is skipped before the edit
    // control exists.
    if (show && m_Edit.m_hWnd)
        m_Edit.SetFocus();
}

void CTKeyBoard::OnDestroy()
{
    for (CBitmap* b : {&m_bmpBackspace, &m_bmpBackslash, &m_bmpColon, &m_bmpPoint, &m_bmpLeft, &m_bmpRight})
        b->DeleteObject();
    CDialog::OnDestroy();
}

// With a selection, the caret is taken as its end. A negative offset becomes 0.
size_t CTKeyBoard::Caret() const
{
    int start = 0, end = 0;
    m_Edit.GetSel(start, end);
    return static_cast<size_t>(std::max(end, 0));
}

void CTKeyBoard::ShowCaret(size_t caret)
{
    m_Edit.SetFocus();
    // An empty selection at the offset, which drops any selection.
    m_Edit.SetSel(static_cast<int>(caret), static_cast<int>(caret));
    m_Edit.SendMessage(EM_SCROLLCARET);
}

void CTKeyBoard::OnKey(uint32_t id)
{
    if (const char c = CharOfKey(id))
        EditString(c);
}

void CTKeyBoard::EditString(char c)
{
    // The edit holds the text: what a hardware keyboard typed into it is kept.
    if (m_Edit.m_hWnd)
        m_strText = m_Edit.GetWindowText();
    // Without a window, every key works at the end of m_strText.
    size_t p = m_Edit.m_hWnd ? std::min(Caret(), m_strText.size()) : m_strText.size();
    if (c == '<') {
        // At offset 0, PrevChar returns 0 and nothing is erased. At the end of the text, the
        // delete branch erases nothing either.
        const size_t before = PrevChar(m_strText, p);
        m_strText.erase(before, p - before);
        p = before;
    } else if (c == '^') {
        m_strText.erase(p, NextChar(m_strText, p) - p);
    } else if (Characters(m_strText) < kMaxText) {
        m_strText.insert(p, 1, c);
        ++p;
    }
    if (!m_Edit.m_hWnd)
        return;
    m_Edit.SetWindowText(m_strText);
    // Clamped because a removal can leave p past the end.
    ShowCaret(std::min(p, m_strText.size()));
}

void CTKeyBoard::OnCaretLeft()
{
    // Reads the edit's current text, so characters typed on a hardware keyboard are stepped over
    // correctly too.
    ShowCaret(PrevChar(m_Edit.GetWindowText(), Caret()));
}

void CTKeyBoard::OnCaretRight()
{
    ShowCaret(NextChar(m_Edit.GetWindowText(), Caret()));
}
