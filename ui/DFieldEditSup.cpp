#include "ui/DFieldEditSup.h"

#include <utility>

#include "app/CVelmoraApp.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/WinUser.h"
#include "ui/DAlphaKeys.h"
#include "ui/SEditBox.h"
#include "ui/SEditBoxLL.h"
#include "view/ViewSettings.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DFieldEditSup::kTemplate;
    // The field paints itself at once as keys arrive; the popup's own paint must not cover it.
    t.style = WS_POPUP | WS_BORDER | WS_CLIPCHILDREN;
    t.cx = 243;
    t.cy = 156;
    t.items = {
        {DFieldEditSup::kPrompt1, "STATIC", "Prompt 1", WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 7, 4, 229, 35},
        {DFieldEditSup::kField, "STATIC", "Field", WS_VISIBLE, 7, 42, 229, 26},
        {DFieldEditSup::kPrompt2, "STATIC", "Prompt 2", WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 7, 71, 229, 37},
        {DFieldEditSup::kHint, "STATIC", "LOG for decimal point;\r\nEXIT to accept, CLEAR to cancel",
         WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 7, 113, 229, 33},
    };
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// What each digit key types when tapped again on the character it typed: the next character
// of its row, back to the digit after the last.
const char* const kTapCycles[10] = {"0", "1 ", "2ABC", "3DEF", "4GHI", "5JKL", "6MNO", "7PQRS", "8TUV", "9WXYZ"};

int NextTap(int digit, char16_t current)
{
    const std::string cycle = kTapCycles[digit - '0'];
    const size_t at = cycle.find(static_cast<char>(current));
    if (current > 0x7F || at == std::string::npos || at + 1 >= cycle.size())
        return cycle[0];
    return cycle[at + 1];
}

}  // namespace

DFieldEditSup::DFieldEditSup(int editorKind, CWnd* owner)
    : SVLDialog(kTemplate, owner, static_cast<SVLResultCallback>(nullptr)),
      m_editorKind(editorKind),
      m_owner(owner ? owner : AfxGetMainWnd())
{
    if (editorKind == kLatLonEditor) {
        auto field = std::make_unique<SEditBoxLL>();
        field->SetFormatStyle(CoordinatesFormat);
        m_field = std::move(field);
    } else {
        m_field = std::make_unique<SEditBox>();
    }
    if (Create(kTemplate, m_owner)) {
        ShowWindow(SW_SHOWNA);
        EnableWindow(false);
        GiveFocusBack();
    }
}

DFieldEditSup::~DFieldEditSup()
{
    // A popup whose window went with its owner's still takes its legend down.
    CloseLegend();
    m_field.reset();
    m_promptFont.DeleteObject();
}

void DFieldEditSup::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
}

bool DFieldEditSup::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    m_field->SubclassDlgItem(kField, this);
    CFont* font = theApp.g_DialogFont.m_hObject ? &theApp.g_DialogFont : nullptr;
    if (font)
        for (int id : {kPrompt1, kField, kPrompt2})
            if (CWnd* c = GetDlgItem(id))
                c->SetFont(font);
    m_promptFont.DeleteObject();
    m_promptFont.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* hint = GetDlgItem(kHint))
        hint->SetFont(&m_promptFont);
    SetWindowPos(nullptr, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    m_field->SetDayNightColours();
    m_field->SetFont(font, false);
    SetDlgItemText(kPrompt1, "");
    SetDlgItemText(kPrompt2, "");
    if (m_editorKind == kLatLonEditor) {
        auto* ll = static_cast<SEditBoxLL*>(m_field.get());
        ll->SetRangeLimit(m_maximum);
        ll->SetFormatStyle(CoordinatesFormat);
    }
    m_field->Refresh();
    return true;
}

void DFieldEditSup::GiveFocusBack()
{
    if (m_owner && m_owner->m_hWnd && ::IsWindow(m_owner->m_hWnd))
        m_owner->SetFocus();
}

DAlphaKeys* DFieldEditSup::GetLegend() const
{
    if (!m_legend || !::IsWindow(m_legendWindow) || CWnd::FromHandlePermanent(m_legendWindow) != m_legend)
        return nullptr;
    return m_legend;
}

void DFieldEditSup::CloseLegend()
{
    if (DAlphaKeys* legend = GetLegend())
        legend->Close();
    m_legend = nullptr;
    m_legendWindow = nullptr;
}

void DFieldEditSup::SetInputMode(int mode)
{
    m_inputMode = mode;
    if (mode != kLetters)
        CloseLegend();  // a legend of letters beside a number would mislead
    std::string hint;
    switch (mode) {
    case kDigits:
        hint = g_MsgTable.Get(MSG_PROMPT, 30501);
        break;
    case kDecimal:
        hint = g_MsgTable.Get(MSG_PROMPT, 30510) + g_MsgTable.Get(MSG_PROMPT, 30501);
        break;
    case kLetters: {
        if (!GetLegend()) {
            m_legend = new DAlphaKeys(nullptr);
            m_legendWindow = m_legend->m_hWnd;
        }
        if (DAlphaKeys* legend = GetLegend()) {
            CRect popup;
            GetWindowRect(&popup);
            legend->SetWindowPos(nullptr, popup.left, popup.bottom, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        GiveFocusBack();
        hint = g_MsgTable.Get(MSG_PROMPT, 30511) + g_MsgTable.Get(MSG_PROMPT, 30501);
        break;
    }
    default:
        return;
    }
    SetDlgItemText(kHint, hint);
}

void DFieldEditSup::SetPrompt(int line, const std::string& text)
{
    SetDlgItemText(line == 2 ? kPrompt2 : kPrompt1, text);
}

void DFieldEditSup::SetText(const std::string& text)
{
    if (!m_field)
        return;
    m_field->SetText(text);
    m_pointTyped = text.find('.') != std::string::npos;
    m_tapIndex = -1;
}

void DFieldEditSup::SetValue(double value)
{
    if (!m_field)
        return;
    if (m_editorKind == kLatLonEditor) {
        auto* ll = static_cast<SEditBoxLL*>(m_field.get());
        ll->SetRangeLimit(m_maximum);
        ll->SetValue(value);
        m_pointTyped = 1;
        m_tapIndex = -1;
        return;
    }
    SetText(plat::Format("%0*.*lf", m_width, m_decimals, value));
}

int DFieldEditSup::HandleKey(int key)
{
    if (!m_field) {
        // Closed: the answers stand, nothing edits any more.
        if (key == static_cast<int>(VK_F3))
            return kCancelled;
        return key == static_cast<int>(VK_F4) ? kAccepted : 0;
    }
    const int tapIndex = std::exchange(m_tapIndex, -1);
    switch (key) {
    case VK_RETURN:
        // LOG types the decimal point, once: a point the selection would not replace stays the
        // only one. A coordinate's point moves the caret to its decimals.
        if (m_inputMode == kDecimal &&
            (m_editorKind == kLatLonEditor || !m_field->HoldsPointOutsideSelection()))
            m_field->HandleKey('.');
        break;
    case VK_F3:
        return kCancelled;
    case VK_F4:
        m_resultText = m_field->GetText();
        return kAccepted;
    default:
        if (m_inputMode < kDigits || m_inputMode > kLetters)
            break;
        if (m_inputMode == kLetters && key >= '0' && key <= '9') {
            m_tapIndex = tapIndex;
            MultiTap(key);
        } else {
            m_field->HandleKey(key);
        }
        break;
    }
    // Deleting the point (DEC) lets LOG type a new one.
    m_pointTyped = m_field->GetText().find('.') != std::string::npos;
    return 0;
}

void DFieldEditSup::MultiTap(int digit)
{
    SEditBox& field = *m_field;
    int start = 0, end = 0;
    field.GetSelection(start, &end);
    const int length = field.GetLength();
    int typed = digit;
    if (start >= length) {
        start = length;
        field.SetSelection(start, start);
    } else if (start == m_tapIndex && end == start + 1) {
        // The character the last tap typed stands selected: the next of its key's row.
        typed = NextTap(digit, field.CharAt(start));
    }
    // Otherwise the digit itself goes over the selection: at a new place, or over a text that
    // was set wholly selected.
    field.HandleKey(typed);
    // The typed character stays selected, so that the same key again works on it; a character
    // a full field cut off leaves nothing to work on.
    if (field.CharAt(start) == static_cast<char16_t>(typed) && start < field.GetLength()) {
        field.SetSelection(start, start + 1);
        field.Refresh();
        m_tapIndex = start;
    } else {
        m_tapIndex = -1;
    }
}

void DFieldEditSup::OnCancel()
{
    if (m_field)
        m_resultText = m_field->GetText();
    m_field.reset();
    CloseLegend();
    SVLDialog::OnCancel();
}
