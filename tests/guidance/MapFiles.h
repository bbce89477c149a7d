#pragma once
// Prescription-map header texts as the map files carry them, and their zones, for tests that
// load real maps from a temp data folder.
#include <string>

#include "platform/kernel/Format.h"

// A header as the map files carry it: the grid's north-west corner at 46.21 N 119.10 W, cells of
// 0.001 degrees, one chemical.
struct MapHeader {
    std::string title = "North block";
    std::string originLat = "46.21";
    std::string originLon = "-119.10";
    std::string cellHeight = "0.001";
    std::string cellWidth = "0.001";
    std::string rows = "10";
    std::string columns = "10";
    int kind = 3;
    int chemicals = 1;
    std::string chemical = "Water";
    std::string rates = "10 5 20";
    int units = 1;

    std::string Text(const std::string& body) const
    {
        std::string t = title + "\r\n" + originLat + "\r\n" + originLon + "\r\n" + cellHeight + "\r\n" + cellWidth +
                        "\r\n" + rows + "\r\n" + columns + "\r\n" + std::to_string(kind) + "\r\n" +
                        std::to_string(chemicals) + "\r\n";
        for (int i = 0; i < chemicals; ++i)
            t += (i == 0 ? chemical : "Other") + "\r\n";
        for (int i = 0; i < chemicals; ++i)
            t += rates + "\r\n";
        return t + "C:\\maps\\field\r\n" + std::to_string(units) + "\r\n" + body;
    }
};

// A square zone of the given size (degrees) with its south-west corner at lat, lon.
inline std::string Zone(const std::string& header, const char* type, double lat, double lon, double size)
{
    return plat::Format("%s\r\n %s\r\n %.6f %.6f\r\n %.6f %.6f\r\n %.6f %.6f\r\n %.6f %.6f\r\n", header, type, lat, lon,
                        lat + size, lon, lat + size, lon + size, lat, lon + size);
}

// The whole grid of 10 x 10 cells in one zone.
inline std::string GridZone(const std::string& header)
{
    return Zone(header, "INC", 46.2, -119.1, 0.01);
}

