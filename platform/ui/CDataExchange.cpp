/*
 * Moves values between a dialog's controls and variables. Each DDX_ call finds its control through
 * PrepareCtrl, which remembers it. It then either writes the variable into the control's text or
 * parses the text back. A text that does not parse marks the exchange failed and gives that
 * control the focus.
 */
#include "platform/ui/CDataExchange.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/CWnd.h"

HWND CDataExchange::PrepareCtrl(int id)
{
    m_lastCtrl = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    return m_lastCtrl;
}

void CDataExchange::Fail()
{
    m_bFail = true;
    if (m_lastCtrl)
        ::SetFocus(m_lastCtrl);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (!control.m_hWnd)
        control.SubclassWindow(dx->PrepareCtrl(id));
}

void DDX_Text(CDataExchange* dx, int id, std::string& value)
{
    HWND c = dx->PrepareCtrl(id);
    if (!c)
        return;
    if (dx->m_bSaveAndValidate)
        value = GetWindowText(c);
    else
        SetWindowText(c, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    HWND c = dx->PrepareCtrl(id);
    if (!c)
        return;
    if (!dx->m_bSaveAndValidate) {
        SetWindowText(c, std::to_string(value));
        return;
    }
    std::string text = GetWindowText(c);
    char* end = nullptr;
    // Cleared first so a leftover ERANGE from earlier code cannot fail a good number.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // Trailing blanks are allowed: "12 " gives 12, while "12a" stops at 'a' and fails.
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (text.empty() || !end || *end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
        dx->Fail();
        return;
    }
    value = static_cast<int>(v);
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    HWND c = dx->PrepareCtrl(id);
    if (!c)
        return;
    if (!dx->m_bSaveAndValidate) {
        char buf[64];
        // Fifteen significant digits, so 0.1 shows as 0.1 rather than a longer binary expansion.
        std::snprintf(buf, sizeof buf, "%.*g", 15, value);
        SetWindowText(c, buf);
        return;
    }
    std::string text = GetWindowText(c);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (text.empty() || !end || *end || !std::isfinite(v)) {
        dx->Fail();
        return;
    }
    value = v;
}
