#pragma once
// What the command line asks of the application, filled by CWinApp::ParseCommandLine one
// parameter at a time. A program derives from it to take its own switches.
#include <string>

class CCommandLineInfo {
public:
    // What ProcessShellCommand does: a new document (the default) or nothing.
    enum ShellCommand { FileNew, FileNothing };

    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;

    // One parameter: a switch arrives without its '/' or '-'. The base keeps the first plain
    // parameter as the file name; documents are not opened from files here, so nothing uses it.
    virtual void ParseParam(const char* param, bool isSwitch, bool isLast);

    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
};
