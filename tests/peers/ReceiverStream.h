#pragma once
// What a GPS receiver puts on the wire besides its "$BIN" blocks (which the program's own
// encoder, GpsBinBlock, writes): the messages a test receiver starts with, NMEA sentences, and
// the motion of the fix. Peers, fuzz seeds and benchmarks build their streams from these.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devices/GpsBinBlock.h"

namespace peers {

using Bytes = std::vector<uint8_t>;

// The position message (id 1) as the test receiver starts it: a fix in mode 2 (no
// differential) in week 2300, standing still.
struct Bin1Fix : GpsBin1 {
    Bin1Fix()
    {
        age = 1;
        week = 2300;
        timeOfWeek = 300000.0;
        latitude = 46.5;
        longitude = -117.25;
        height = 250.0f;
        navMode = 2;
    }
};

// The satellite message (id 2): 12 satellites, HDOP 0.9, VDOP 1.4.
struct Bin2Sats : GpsBin2 {
    Bin2Sats()
    {
        satelliteMask = 0x00F0F00Fu;
        hdopX10 = 9;
        vdopX10 = 14;
    }
};

// "$" body "*" two hex digits of the XOR of the body, CR LF.
std::string NmeaSentence(std::string_view body);
std::string GgaSentence(const Bin1Fix& fix, int satellites, double hdop);
std::string VtgSentence(const Bin1Fix& fix);
std::string RmcSentence(const Bin1Fix& fix);

// Moves the fix on by seconds: time of week (rolling into the next week) and position along
// its velocity.
void Advance(Bin1Fix& fix, double seconds);

}  // namespace peers
