#pragma once
// A telemetry report's data: a small record that refreshes itself from the live state of the
// aircraft (Update) and writes itself as the payload of one message (Pack). The framings put
// the headers in front.
#include <cstdint>
#include <memory>
#include <vector>

enum DataObjType : int32_t {
    DATAOBJ_POSITION = 0,
    DATAOBJ_JOB = 1,
    DATAOBJ_AERIAL_POSITION = 2,
    DATAOBJ_IP_JOB = 3,
    DATAOBJ_CUSTOM = 4,
};

class CDataObj {
public:
    explicit CDataObj(int32_t type) : m_type(type) {}
    CDataObj(const CDataObj&) = delete;
    CDataObj& operator=(const CDataObj&) = delete;
    virtual ~CDataObj() = default;

    int32_t GetType() const { return m_type; }

    virtual void Update() = 0;
    // Replaces `buffer` by the payload bytes.
    virtual void Pack(std::vector<uint8_t>& buffer) = 0;
    // May set bits of the message's flags byte.
    virtual void AddFlags(uint8_t& /*flags*/) {}

private:
    const int32_t m_type;
};

// 0 position, 1 job, 2 aerial position, 3 IP job; null for any other type.
std::unique_ptr<CDataObj> CreateDataObject(int32_t type);
