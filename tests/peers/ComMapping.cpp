#include "tests/peers/ComMapping.h"

#include "platform/kernel/serial/ComPortTable.h"

namespace peers {

ComMapping::ComMapping(int port, const std::string& devicePath) : m_port(port)
{
    plat::SetComDevice(port, devicePath);
}

ComMapping::~ComMapping()
{
    plat::SetComDevice(m_port, "");
}

}  // namespace peers
