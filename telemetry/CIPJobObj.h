#pragma once
// The IP job report: the position with the addresses the tracking service knows this unit by:
// its local IPv4 address and host name, its network hardware address and its identifier.
#include <array>
#include <cstdint>
#include <vector>

#include "telemetry/CPositionObj.h"

class CIPJobObj : public CPositionObj {
public:
    static constexpr size_t kBlockSize = 75;

    CIPJobObj() : CPositionObj(DATAOBJ_IP_JOB) {}

    // The position, then the map view's address texts (empty without a view) and the
    // application's identification texts.
    void Update() override;
    void Pack(std::vector<uint8_t>& buffer) override;

private:
    std::array<uint8_t, kBlockSize> m_block{};
};
