/*
 * Keeps only the first plain parameter; switches and later parameters are ignored.
 */
#include "platform/ui/CCommandLineInfo.h"

void CCommandLineInfo::ParseParam(const char* param, bool isSwitch, bool)
{
    if (!isSwitch && param && m_strFileName.empty())
        m_strFileName = param;
}
