#include "platform/ui/CWinApp.h"

#include <cstdio>

#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/CCommandLineInfo.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/CloseRequest.h"
#include "platform/ui/CloseSignals.h"
#include "platform/ui/backend/Backend.h"

namespace {

CWinApp* g_app = nullptr;

// A paint is no activity that earns another idle run.
bool IsIdleMessage(const MSG& msg)
{
    return msg.message != WM_PAINT;
}

}  // namespace

CWinApp* AfxGetApp()
{
    return g_app;
}

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : ""), m_previous(g_app)
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = m_previous;
}

bool CWinApp::InitInstance()
{
    return true;
}

int CWinApp::Run()
{
    if (m_pMainWnd)
        AfxSetMainWnd(m_pMainWnd);  // worker threads post to it by its handle
    long idleCount = 0;
    bool idle = true;
    MSG msg;
    for (;;) {
        // A close asked for from outside reaches the main window from here, between two
        // messages, never inside a handler that is still running.
        if (plat::TakeCloseRequest() && m_pMainWnd)
            m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
        while (idle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
            idle = OnIdle(idleCount++);
        if (!plat::PumpMessage(&msg))
            break;
        if (IsIdleMessage(msg)) {
            idle = true;
            idleCount = 0;
        }
    }
    m_exitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

bool CWinApp::OnIdle(long count)
{
    return count < 1;
}

int CWinApp::ExitInstance()
{
    return m_exitCode;
}

std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) const
{
    return GetPrivateProfileString(section, entry, defaultValue, m_pszProfileName);
}

int32_t CWinApp::GetProfileInt(const char* section, const char* entry, int32_t defaultValue) const
{
    return GetPrivateProfileInt(section, entry, defaultValue, m_pszProfileName);
}

bool CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    return !m_pszProfileName.empty() && WritePrivateProfileString(section, entry, value, m_pszProfileName);
}

bool CWinApp::WriteProfileInt(const char* section, const char* entry, int32_t value)
{
    const std::string text = std::to_string(value);
    return WriteProfileString(section, entry, text.c_str());
}

void CWinApp::LoadStdProfileSettings(unsigned) {}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const
{
    for (size_t i = 0; i < m_params.size(); ++i) {
        const std::string& p = m_params[i];
        bool isSwitch = !p.empty() && (p[0] == '/' || p[0] == '-');
        info.ParseParam(isSwitch ? p.c_str() + 1 : p.c_str(), isSwitch, i + 1 == m_params.size());
    }
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileNothing:
        return true;
    }
    return false;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate)
        m_templates.emplace_back(docTemplate);
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

bool CWinApp::SaveAllModified()
{
    for (auto& t : m_templates)
        if (!t->SaveAllModified())
            return false;
    return true;
}

void CWinApp::CloseAllDocuments(bool endSession)
{
    for (auto& t : m_templates)
        t->CloseAllDocuments(endSession);
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    // The screen first: without one the program says so and ends before it holds anything,
    // and every window, the first included, is placed on the screen as it really is.
    if (!plat::backend::Start()) {
        std::fprintf(stderr, "%s\n", plat::backend::StartFailure().c_str());
        return 1;
    }
    CloseSignals signals;
    plat::TakeCloseRequest();  // one left by an earlier run in this process
    std::vector<std::string> params;
    for (int i = 1; i < argc; ++i)
        params.emplace_back(argv[i] ? argv[i] : "");
    app->SetCommandLine(std::move(params));
    if (!app->InitInstance()) {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        // A refused start is no success, whatever the shut-down returns.
        const int code = app->ExitInstance();
        return code != 0 ? code : 1;
    }
    return app->Run();
}
