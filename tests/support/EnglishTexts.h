#pragma once
// The program's English message file as the texts of the tests: the section names installed,
// and resources/ENGLISH.MSG of the source tree both the current and the fallback file.
#include <string>

#include "foundation/SMsg.h"
#include "platform/kernel/WinPath.h"
#include "tests/support/SourceDir.h"

inline void UseEnglishTexts()
{
    const std::string english = plat::WindowsPath((SourceDir() / "resources/ENGLISH.MSG").string());
    g_MsgTable.SetSectionNames(g_MsgSectionNames);
    g_MsgTable.SetEnglishFile(english);
    g_MsgTable.SetFileName(english);
}
