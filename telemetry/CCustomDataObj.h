#pragma once
// A report without payload whose meaning is its sub-type, carried in the top four bits of the
// message's flags byte.
#include <cstdint>
#include <vector>

#include "telemetry/CPositionObj.h"

class CCustomDataObj : public CPositionObj {
public:
    explicit CCustomDataObj(int32_t subType) : CPositionObj(DATAOBJ_CUSTOM), m_subType(subType) {}

    void Update() override {}
    void Pack(std::vector<uint8_t>& buffer) override { buffer.clear(); }
    void AddFlags(uint8_t& flags) override { flags |= static_cast<uint8_t>(static_cast<uint32_t>(m_subType) << 4); }

    int32_t GetSubType() const { return m_subType; }

private:
    const int32_t m_subType;
};
