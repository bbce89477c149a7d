#include "app/CVelmoraApp.h"

CVelmoraApp theApp;

void CVelmoraApp::SetGpsPortName(const std::string& name)
{
    std::lock_guard lock(m_gpsPortMutex);
    m_gpsPortName = name;
}

std::string CVelmoraApp::GetGpsPortName() const
{
    std::lock_guard lock(m_gpsPortMutex);
    return m_gpsPortName;
}
