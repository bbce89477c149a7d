#pragma once
// The framework's application object: one per program, a static global whose constructor only
// records it (the screen comes up with the first window, never before main). InitInstance
// builds the program, Run turns the message loop with idle work whenever the queue is empty
// until WM_QUIT, ExitInstance tears down and gives the exit code. The profile functions read
// and write the settings file m_pszProfileName names; the command line reaches a
// CCommandLineInfo switch by switch; the document templates added here make the document,
// frame and view. User-interface thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/WinUser.h"

class CCommandLineInfo;
class CDocTemplate;
class CWnd;

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // False ends the program at once (ExitInstance still runs).
    virtual bool InitInstance();
    // The message loop; returns ExitInstance's result once WM_QUIT arrives.
    virtual int Run();
    // Called while no message waits, count 0, 1, ... until it returns false; the count starts
    // again after the next message other than a paint. The base wants one more turn after 0.
    virtual bool OnIdle(long count);
    // The exit code: the one WM_QUIT carried.
    virtual int ExitInstance();

    // The main window; the application's loop ends when it is destroyed.
    CWnd* m_pMainWnd = nullptr;
    std::string m_pszAppName;
    // The settings file of the profile functions (Windows form); empty: none, reads give the
    // default and writes fail.
    std::string m_pszProfileName;
    // How the main frame shows first.
    int m_nCmdShow = SW_SHOWNORMAL;

    std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr) const;
    int32_t GetProfileInt(const char* section, const char* entry, int32_t defaultValue) const;
    bool WriteProfileString(const char* section, const char* entry, const char* value);
    bool WriteProfileInt(const char* section, const char* entry, int32_t value);
    // No recent-file list is kept: nothing to load.
    void LoadStdProfileSettings(unsigned maxRecentFiles = 4);

    // The parameters after the program's name, as AfxWinMain found them.
    void SetCommandLine(std::vector<std::string> params) { m_params = std::move(params); }
    // Each parameter to info.ParseParam; one starting with '/' or '-' is a switch without it.
    void ParseCommandLine(CCommandLineInfo& info) const;
    // A new document through the first template; false when no main window came of it.
    bool ProcessShellCommand(CCommandLineInfo& info);

    // The application owns the template from here on.
    void AddDocTemplate(CDocTemplate* docTemplate);
    void OnFileNew();
    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);

private:
    CWinApp* m_previous = nullptr;
    std::vector<std::string> m_params;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    int m_exitCode = 0;
};

// The application object; null before it is built and after it is gone.
CWinApp* AfxGetApp();
// The program's main: starts the screen, then InitInstance, then Run, with SIGTERM, SIGINT
// and SIGHUP closing the program in order while it runs. Without a screen: one line on stderr
// and 1. On a failed start the main window (if any) is destroyed, ExitInstance runs and the
// result is its code, or 1 when that is 0. -1 without an application object.
int AfxWinMain(int argc, char** argv);
