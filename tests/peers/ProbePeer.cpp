/*
 * Builds AIMMS frames for a StreamPeer base. NextMessage supplies each air-data frame to send,
 * encoding a copy of the current air data taken under m_airLock, the lock SetAirData also takes.
 * The static helpers let a test build correct frames of any id, or frames spoiled in one field, to
 * send as raw bytes.
 */
#include "tests/peers/ProbePeer.h"

#include <cmath>

#include "devices/AimmsFrame.h"

namespace peers {

namespace {

// Little-endian, low byte first: 0x1234 becomes 0x34 0x12. Only the low 16 bits are kept, so
// negative values are written in two's complement.
void Put16(StreamPeer::Bytes& bytes, size_t at, int value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// The sum over everything before the sum's two bytes, written into them.
void Resum(StreamPeer::Bytes& frame)
{
    // The frame must hold at least its two sum bytes; the sum covers every byte before them and is
    // stored low byte first.
    const size_t end = frame.size() - 2;
    const uint16_t sum = AimmsFrame::Checksum(std::span(frame.data(), end));
    frame[end] = static_cast<uint8_t>(sum & 0xFF);
    frame[end + 1] = static_cast<uint8_t>(sum >> 8);
}

}  // namespace

ProbePeer::ProbePeer() : ProbePeer(Options{}) {}

// Start runs in the derived constructor, after m_air is set, because the first message comes from
// this class's NextMessage; the destructor calls Stop before m_air and its lock are destroyed.
ProbePeer::ProbePeer(Options options) : StreamPeer(options.hz), m_air(options.air)
{
    Start();
}

ProbePeer::~ProbePeer()
{
    Stop();
}

void ProbePeer::SetAirData(const ProbeAirData& air)
{
    std::lock_guard lock(m_airLock);
    m_air = air;
}

StreamPeer::Bytes ProbePeer::AirDataPayload(const ProbeAirData& air)
{
    Bytes payload(AimmsFrame::kAirDataSize, 0);
    // Values are scaled to integers rounded to nearest: 20.0 °C becomes 2000, 50.0 % becomes 500,
    // and wind speed and direction are multiplied by 100. halfPressure is written as it is.
    Put16(payload, AimmsFrame::kTemperatureAt, static_cast<int>(std::lround(air.temperature * 100)));
    Put16(payload, AimmsFrame::kHumidityAt, static_cast<int>(std::lround(air.humidity * 10)));
    Put16(payload, AimmsFrame::kPressureAt, air.halfPressure);
    Put16(payload, AimmsFrame::kWindSpeedAt, static_cast<int>(std::lround(air.windSpeed * 100)));
    Put16(payload, AimmsFrame::kWindDirectionAt, static_cast<int>(std::lround(air.windDirection * 100)));
    payload[AimmsFrame::kWindValidAt] = air.windValid ? 1 : 0;
    return payload;
}

StreamPeer::Bytes ProbePeer::AirDataFrame(const ProbeAirData& air)
{
    return Frame(AimmsFrame::kAirDataId, AirDataPayload(air));
}

StreamPeer::Bytes ProbePeer::Frame(uint8_t id, std::span<const uint8_t> payload)
{
    return AimmsFrame::Encode(id, payload);
}

StreamPeer::Bytes ProbePeer::Spoil(Bytes frame, Spoiled how)
{
    switch (how) {
    case Spoiled::BadComplement:
        // Byte 2 holds the complement of the id in byte 1 (IdAboveTwo writes 3 and 0xFF - 3).
        // Flipping one bit breaks that pair, and recomputing the sum keeps the sum check passing.
        frame[2] = static_cast<uint8_t>(frame[2] ^ 0x10);
        Resum(frame);
        break;
    case Spoiled::IdAboveTwo:
        // Id 3 with its correct complement 252 and a recomputed sum, so only the id's range is
        // wrong.
        frame[1] = 3;
        frame[2] = static_cast<uint8_t>(0xFF - 3);
        Resum(frame);
        break;
    case Spoiled::BadSum:
        // Only the sum's low byte changes (255 wraps to 0); no resum, so everything else stays
        // intact.
        frame[frame.size() - 2] = static_cast<uint8_t>(frame[frame.size() - 2] + 1);
        break;
    }
    return frame;
}

StreamPeer::Bytes ProbePeer::NextMessage()
{
    // The data is copied under the lock and encoded outside it, so SetAirData never waits on
    // encoding.
    ProbeAirData air;
    {
        std::lock_guard lock(m_airLock);
        air = m_air;
    }
    return AirDataFrame(air);
}

}  // namespace peers
