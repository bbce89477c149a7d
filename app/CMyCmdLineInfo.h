#pragma once
// The program's command line: switches only, each setting a process-wide flag of the
// application object (shut-down, controller command log, input mode). Plain parameters, a
// document file name among them, are ignored.
#include "platform/ui/CCommandLineInfo.h"

class CMyCmdLineInfo : public CCommandLineInfo {
public:
    // param arrives without its '/' or '-'; case does not matter.
    void ParseParam(const char* param, bool isSwitch, bool isLast) override;
};
