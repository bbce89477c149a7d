#pragma once
// The position report: where the aircraft is, as latitude, longitude and altitude. Its 10-byte
// record opens the payload of every report that derives from it.
//
// Threads: an object is updated and packed by the one thread that holds it (the scheduler on
// the user-interface thread, or the document at a spray change).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/SPosGps.h"
#include "telemetry/CDataObj.h"

class CPositionObj : public CDataObj {
public:
    static constexpr size_t kRecordSize = 10;

    CPositionObj() : CPositionObj(DATAOBJ_POSITION) {}

    // Takes the application's current fix; without one the previous values stay.
    void Update() override;
    void Pack(std::vector<uint8_t>& buffer) override;

protected:
    explicit CPositionObj(int32_t type) : CDataObj(type) {}

    const SPosGps& GetFix() const { return m_fix; }
    // A subclass's block after the position record.
    static void Append(std::vector<uint8_t>& buffer, const uint8_t* block, size_t size);

private:
    SPosGps m_fix;
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    int16_t m_altitude = 0;
};
