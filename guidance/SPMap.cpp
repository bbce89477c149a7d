#include "guidance/SPMap.h"

void SPMap::SetLoaded(const std::string& name, const std::string& description, double areaHectares)
{
    m_loaded = true;
    m_name = name;
    m_description = description;
    m_area = areaHectares;
}

void SPMap::Reset()
{
    // The default rate is a setting, not part of the map: it stays.
    m_polygons.clear();
    m_loaded = false;
    m_name.clear();
    m_description.clear();
    m_area = 0.0;
    m_shutOff = 0;
}
