#pragma once
// The lines that make a valid settings file large: sections of keys such as a long field list
// leaves, appended after the program's own, to a size in bytes.
#include <cstddef>
#include <string>

inline std::string LargeProfileLines(size_t bytes)
{
    std::string lines;
    lines.reserve(bytes + 256);
    for (int field = 0; lines.size() < bytes; ++field) {
        lines += "[Field " + std::to_string(field) + "]\r\n";
        for (int point = 0; point < 40 && lines.size() < bytes; ++point)
            lines += "Point" + std::to_string(point) + "=45.1234567 -117.1234567 812.500\r\n";
    }
    return lines;
}
