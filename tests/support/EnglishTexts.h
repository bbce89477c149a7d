#pragma once
// The program's English message file as the texts of the tests: the section names installed,
// and resources/ENGLISH.MSG of the source tree both the current and the fallback file.
#include <cstdlib>
#include <string>

#include "foundation/SMsg.h"
#include "platform/kernel/WinPath.h"

inline void UseEnglishTexts()
{
    // The test environment names the source tree; a suite that runs without it is built with
    // the folder.
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
#ifdef VELMORA_TEST_SOURCE_DIR
    if (!source)
        source = VELMORA_TEST_SOURCE_DIR;
#endif
    const std::string english = plat::WindowsPath(std::string(source ? source : ".") + "/resources/ENGLISH.MSG");
    g_MsgTable.SetSectionNames(g_MsgSectionNames);
    g_MsgTable.SetEnglishFile(english);
    g_MsgTable.SetFileName(english);
}
