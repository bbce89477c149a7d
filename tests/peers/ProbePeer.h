#pragma once
// An AIMMS20 weather probe on a pseudo-terminal: it sends air-data frames (message 0 of the
// probe's frame, AimmsFrame) at a rate, once a second unless told otherwise. Tests change the
// air data, inject frames of any id, spoiled frames (bad complement, an id above 2, a bad sum)
// and raw bytes between two frames, fall silent (rate 0) or vanish (HangUp), and read back
// the line settings the port was opened with.
//
//   peers::ProbePeer probe;
//   peers::ComMapping com2(2, probe.DevicePath());
//   probe.SendRaw(peers::ProbePeer::Spoil(peers::ProbePeer::AirDataFrame(data), Spoiled::BadSum));
#include <cstdint>

#include "tests/peers/StreamPeer.h"

namespace peers {

// The air data as the probe measures it.
struct ProbeAirData {
    double temperature = 20.0;     // degrees Celsius
    double humidity = 50.0;        // per cent
    uint16_t halfPressure = 500;   // as the frame carries it
    double windSpeed = 0.0;        // m/s
    double windDirection = 0.0;    // degrees
    bool windValid = false;
};

// How a frame is spoiled.
enum class Spoiled { BadComplement, IdAboveTwo, BadSum };

class ProbePeer : public StreamPeer {
public:
    struct Options {
        double hz = 1.0;
        ProbeAirData air;
    };

    ProbePeer();
    explicit ProbePeer(Options options);
    ~ProbePeer() override;

    void SetAirData(const ProbeAirData& air);

    // The 18 payload bytes of an air-data message.
    static Bytes AirDataPayload(const ProbeAirData& air);
    static Bytes AirDataFrame(const ProbeAirData& air);
    // A whole frame with a correct complement and sum.
    static Bytes Frame(uint8_t id, std::span<const uint8_t> payload);
    // The frame with one fault; the rest of it is consistent (the sum matches a spoiled
    // complement or id).
    static Bytes Spoil(Bytes frame, Spoiled how);

protected:
    Bytes NextMessage() override;

private:
    std::mutex m_airLock;
    ProbeAirData m_air;
};

}  // namespace peers
