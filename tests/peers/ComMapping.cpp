/*
 * Maps a COM port to a device path for the object's lifetime, then releases only that same port
 * and path.
 */
#include "tests/peers/ComMapping.h"

#include "platform/kernel/serial/ComPortTable.h"

namespace peers {

ComMapping::ComMapping(int port, const std::string& devicePath) : m_port(port), m_path(devicePath)
{
    plat::SetComDevice(port, devicePath);
}

ComMapping::~ComMapping()
{
    plat::ReleaseComDevice(m_port, m_path);
}

}  // namespace peers
