/*
 * Builds the IP job report: the position record from the base, then a 75-byte text block. Update
 * rewrites the block, and Pack appends it as it stands.
 */
#include "telemetry/CIPJobObj.h"

#include <string>

#include "app/CVelmoraApp.h"
#include "telemetry/PayloadFields.h"
#include "view/CVelmoraView.h"

namespace {

// Block offsets (the payload's less the 10-byte position record), field sizes and limits;
// each field is followed by one more zero byte.
constexpr size_t kAddress = 0, kAddressSize = 16, kAddressChars = 15;
// Each field starts one byte after the previous one ends. The address leaves byte 16 zero, the
// host name ends at 38, the hardware address at 57 and the unit identifier at 74, and byte 74
// closes the 75-byte block.
constexpr size_t kHostName = 17, kHostNameSize = 21, kHostNameChars = 20;
constexpr size_t kHardware = 39, kHardwareSize = 18, kHardwareChars = 17;
constexpr size_t kUnitId = 58, kUnitIdSize = 16, kUnitIdChars = 15;

}  // namespace

void CIPJobObj::Update()
{
    CPositionObj::Update();
    std::string address, hostName;
    if (const CVelmoraView* view = g_pView) {
        address = view->GetLocalAddressText();
        hostName = view->GetHostNameText();
    }
    PutTextField(&m_block[kAddress], kAddressSize, address, kAddressChars);
    PutTextField(&m_block[kHostName], kHostNameSize, hostName, kHostNameChars);
    PutTextField(&m_block[kHardware], kHardwareSize, theApp.m_hardwareAddress, kHardwareChars);
    PutTextField(&m_block[kUnitId], kUnitIdSize, theApp.m_unitIdentifier, kUnitIdChars);
}

void CIPJobObj::Pack(std::vector<uint8_t>& buffer)
{
    CPositionObj::Pack(buffer);
    Append(buffer, m_block.data(), m_block.size());
}
