#pragma once
// Flight-log bytes for the tests of the reader and the writer: headers and frames built from
// the record layouts, and the frames a reader finds in a file.
#include <cstdint>
#include <string>
#include <vector>

#include "logging/FlightLogFile.h"
#include "logging/FlightLogRecord.h"
#include "logging/SCorvaneLogFile.h"

namespace logbytes {

inline std::string Header(bool touch = false, const std::string& version = "1.0.0.0")
{
    return FlightLogFile::HeaderText(touch, version) + '\0';
}

inline std::string Frame(const FlightLogRecord& record)
{
    uint8_t frame[FlightLogRecord::kMaxFrameSize];
    const int n = record.BuildFrame(frame);
    return std::string(reinterpret_cast<const char*>(frame), static_cast<size_t>(n));
}

inline std::string Frame(uint8_t type, const std::vector<uint8_t>& data)
{
    FlightLogRecord record(type, static_cast<int>(data.size()));
    for (size_t i = 0; i < data.size(); ++i)
        record.PutU8(static_cast<int>(i), data[i]);
    return Frame(record);
}

// Every good frame the reader finds, as bytes.
inline std::vector<std::string> FramesOf(SCorvaneLogFile& reader)
{
    std::vector<std::string> frames;
    uint8_t frame[SCorvaneLogFile::kRecordBufferSize];
    while (reader.ReadFrame(frame))
        frames.emplace_back(reinterpret_cast<const char*>(frame), frame[1]);
    return frames;
}

}  // namespace logbytes
