#pragma once
// The framework's edit control ("EDIT" class): one line or several, read-only or not, centred or
// not, with margins and a text limit. Positions are byte offsets into the UTF-8 text, as
// GetWindowTextLength counts; the limit counts characters. EN_SETFOCUS and EN_KILLFOCUS tell the
// parent when the focus arrives and leaves, EN_CHANGE when the pilot changed the text.
#include <string>

#include "platform/ui/CWnd.h"

class CEdit : public CWnd {
public:
    using CWnd::Create;
    bool Create(uint32_t style, const RECT& rect, CWnd* parent, unsigned id);

    void SetSel(int start, int end, bool noScroll = false);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const std::string& text);
    void SetLimitText(unsigned maxChars);
    void LimitText(unsigned maxChars = 0) { SetLimitText(maxChars); }
    unsigned GetLimitText() const;
    void SetMargins(unsigned left, unsigned right);
    uint32_t GetMargins() const;  // left in the low word, right in the high word
    bool SetReadOnly(bool readOnly = true);
    bool GetModify() const;
    void SetModify(bool modified = true);
    int GetLineCount() const;
    int LineIndex(int line = -1) const;
    int LineFromChar(int index = -1) const;
    int GetFirstVisibleLine() const;
    void LineScroll(int lines, int chars = 0);
};
