#pragma once
// The serial settings of one auxiliary device (satellite modem, laser altimeter, weather probe):
// which port it is on and how the line runs, and whether it is switched off. Starts at the
// defaults every record has until the application fills it.
#include <string>

struct DEVICESETTINGS {
    std::string name = "OFF";
    std::string port = "OFF";  // "COM4", "COM2" or "OFF"
    int baud = 19200;
    int dataBits = 8;
    int parity = 'N';  // a character code
    int stopBits = 1;
    int off = 0;  // non-zero switches the device off
};
