#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/HqSettings.h"

HqSettings::HqSettings() : m_identity(kDefaultIdentity), m_serverAddress(kDefaultServer), m_serverPort(kDefaultPort)
{
}

HqSettings g_HqSettings;
