#pragma once
// The job report: the position with the job, aircraft and pilot names and the swath width,
// sent once per job and on schedule.
#include <array>
#include <cstdint>
#include <vector>

#include "telemetry/CPositionObj.h"

class CJobDataObj : public CPositionObj {
public:
    static constexpr size_t kBlockSize = 59;
    static constexpr const char* kNoJobName = "N/A";

    CJobDataObj() : CPositionObj(DATAOBJ_JOB) {}

    // The position, then the texts of the document (empty without one) and the swath width.
    void Update() override;
    void Pack(std::vector<uint8_t>& buffer) override;

    // Whole metres, truncated; 255 for anything wider.
    static uint8_t SwathWidthByte(double metres);

private:
    std::array<uint8_t, kBlockSize> m_block{};
};
