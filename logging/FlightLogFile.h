#pragma once
// The flight-log file as a whole: its name from the local time at which it was opened and the
// header text each opening puts in front of its records. A second log opened within the same
// minute gets the same name and is appended to the first, so a file may hold several headers.
#include <string>

#include "foundation/STime.h"

class FlightLogFile {
public:
    static constexpr const char* kExtension = ".log";
    // Our format version; a reader accepts version 2 and later.
    static constexpr double kLowestReadableVersion = 2.0;
    // Bytes 2 to 21 of the file hold the version text.
    static constexpr int kVersionTextSize = 20;

    // Month, day, hour and minute as two digits each: 14 July 19:05 gives "07141905".
    static std::string BaseNameFor(const STime& localTime);
    // "KW4.01/VLT 1.0.0.0" in touch input mode ('K' with the hardware keypad), without its NUL.
    static std::string HeaderText(bool touchInput, const std::string& productVersion);
    // The decimal number at the start of a version text ("4.01/VLK ..." gives 4.01); 0 when it
    // starts with none.
    static double ParseVersion(const std::string& versionText);
};
