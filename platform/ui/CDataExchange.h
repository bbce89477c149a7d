#pragma once
// Data exchange between a window's controls and its members (UpdateData of dialogs and form
// views): each DDX_ function moves one value in the direction the exchange goes.
#include <string>

#include "platform/ui/WinUser.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    bool m_bSaveAndValidate;
    bool m_bFail = false;
    HWND PrepareCtrl(int id);  // the control, remembered for Fail
    void Fail();               // the exchange fails; the last control prepared gets the focus

private:
    HWND m_lastCtrl = nullptr;
};

// Attaches the control object to the dialog's control of that id, the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
// Numbers: a text that is not a whole number in range (or not a number) fails the exchange.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
