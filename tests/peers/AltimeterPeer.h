#pragma once
// A laser altimeter on a pseudo-terminal: it sends its height as records of nine characters
// and a carriage return ("  123.450\r") at a rate, 10 a second unless told otherwise. Tests
// change the height, inject garbled, short and CR-less records between two records, fall
// silent (rate 0) or vanish (HangUp), and read back the line settings the port was opened
// with.
//
//   peers::AltimeterPeer laser;
//   peers::ComMapping com4(4, laser.DevicePath());
//   ... the laser device opens COM4 ...
//   ASSERT_TRUE(laser.WaitForSettings({9600, 8, 'N', 1}, 5s));
#include <string>

#include "tests/peers/StreamPeer.h"

namespace peers {

class AltimeterPeer : public StreamPeer {
public:
    struct Options {
        double hz = 10.0;
        double height = 100.0;  // metres
    };

    AltimeterPeer();
    explicit AltimeterPeer(Options options);
    ~AltimeterPeer() override;

    void SetHeight(double height);
    // The record a laser sends for a height: "%9.3f" and CR.
    static std::string Record(double height);

protected:
    Bytes NextMessage() override;

private:
    std::mutex m_heightLock;
    double m_height;
};

}  // namespace peers
