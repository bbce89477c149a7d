#pragma once
// dBASE III tables in the blend-profile table's layout, crafted byte by byte: what the table
// tools do not make (other layouts, short files, odd fields) and small tables of chosen profiles.
#include <cstdint>
#include <string>
#include <vector>

// The blend table's widths as the crafted tables lay them out.
inline std::vector<int> BlendWidths()
{
    std::vector<int> widths = {15, 1, 3, 1, 2, 3, 3, 3, 5, 5, 5, 7, 5, 2};
    for (int level = 0; level < 7; ++level) {
        widths.push_back(7);
        widths.push_back(5);
    }
    return widths;
}

// A record of the crafted blend table: each field's text, padded with blanks to its width.
inline std::vector<std::string> BlendRecord(const std::string& name)
{
    return {name, "A", "3", "E", "1", "100", "5", "2", "950", "120", "80", "102.5", "300", "7",
            "50", "100", "75.5", "150", "100", "200", "125", "250", "150", "300", "175", "350", "200", "400"};
}

// A dBASE III table as the reader reads it: header, descriptors (only the width counts), the
// terminator, the records each after its deletion flag and, when asked, the end marker.
struct CraftedTable {
    std::vector<int> widths = BlendWidths();
    std::vector<std::vector<std::string>> records;
    int64_t headerRecordCount = -1;  // -1: as many as there are
    bool endMarker = true;
    // Bytes 12 to 15 of each descriptor: the field's address, as dBASE writes it (a load
    // address plus the field's place in the record), when set; zeros otherwise.
    bool fieldAddresses = false;
    uint32_t addressBase = 0;
    // Bytes between the terminator and the first record, counted in the header length.
    size_t headerPadding = 0;
    // The header length as written, when it is not the one the descriptors give.
    int32_t headerLengthAsWritten = -1;

    std::string Bytes() const
    {
        const size_t fields = widths.size();
        const uint16_t headerLength = headerLengthAsWritten >= 0
                                          ? static_cast<uint16_t>(headerLengthAsWritten)
                                          : static_cast<uint16_t>(32 + 32 * fields + 1 + headerPadding);
        uint16_t recordLength = 1;
        for (int w : widths)
            recordLength = static_cast<uint16_t>(recordLength + static_cast<uint8_t>(w));
        const uint32_t count =
            headerRecordCount >= 0 ? static_cast<uint32_t>(headerRecordCount) : static_cast<uint32_t>(records.size());
        std::string bytes(32, '\0');
        bytes[0] = 0x03;
        bytes[1] = 126;
        bytes[2] = 12;
        bytes[3] = 13;
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<char>(count >> (8 * i));
        bytes[8] = static_cast<char>(headerLength & 0xFF);
        bytes[9] = static_cast<char>(headerLength >> 8);
        bytes[10] = static_cast<char>(recordLength & 0xFF);
        bytes[11] = static_cast<char>(recordLength >> 8);
        uint32_t place = 1;  // past the deletion flag
        for (size_t f = 0; f < fields; ++f) {
            std::string descriptor(32, '\0');
            const std::string name = "F" + std::to_string(f + 1);
            descriptor.replace(0, name.size(), name);
            descriptor[11] = 'C';
            if (fieldAddresses) {
                for (int i = 0; i < 4; ++i)
                    descriptor[12 + i] = static_cast<char>((addressBase + place) >> (8 * i));
            }
            descriptor[16] = static_cast<char>(widths[f]);
            bytes += descriptor;
            place += static_cast<uint8_t>(widths[f]);
        }
        bytes += '\x0D';
        bytes += std::string(headerPadding, '\0');
        for (const auto& record : records) {
            bytes += ' ';
            for (size_t f = 0; f < fields; ++f) {
                const size_t width = static_cast<uint8_t>(widths[f]);
                std::string field = f < record.size() ? record[f] : std::string();
                field.resize(width, ' ');
                bytes += field;
            }
        }
        if (endMarker)
            bytes += '\x1A';
        return bytes;
    }
};

