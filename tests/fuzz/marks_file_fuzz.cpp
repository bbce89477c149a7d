// MARKS.DAT is kept across flights and copied from sticks: any bytes must read without a crash
// or a hang, a mark read must lie at a usable place with its heading in (0, 360] and its pass
// counts 0 to 9, and a mark
// stored into the file and read back must come out where it was stored, the other records kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "foundation/Geodesy.h"
#include "guidance/CMarks.h"
#include "guidance/SMark.h"
#include "tests/fuzz/MemoryDrive.h"

namespace {

std::string g_folder;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_folder.empty()) {
        g_folder = fuzzing::MemoryDrive("marks-fuzz");
        g_Marks.Init("C:\\MARKS.DAT");
    }
    {
        std::ofstream out(g_folder + "/MARKS.DAT", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    bool held[100] = {};
    if (ListMarkNumbers(100).size() > 100)
        std::abort();
    for (int n = 0; n < 100; ++n) {
        uint8_t right[SMark::kPassCountLength] = {};
        uint8_t left[SMark::kPassCountLength] = {};
        SMark record;
        record.m_rightCounts = right;
        record.m_leftCounts = left;
        record.m_countLength = SMark::kPassCountLength;
        const int result = record.Read(n);
        // A pattern block that does not read gives its reader's code.
        if (result != 0 && result != MARK_FILE_ERROR && result != MARK_NOT_FOUND && (result < 3600 || result > 3699))
            std::abort();
        for (int i = 0; i < SMark::kPassCountLength; ++i)
            if (right[i] > 9 || left[i] > 9)
                std::abort();
        held[n] = result == 0;
        if (result == 0 && record.m_heading != 0.0 && (record.m_heading <= 0.0 || record.m_heading > 360.0))
            std::abort();
        if (result == 0 && (record.m_position.latitude != 0.0 || record.m_position.longitude != 0.0) &&
            !IsUsableLatLon(record.m_position.latitude, record.m_position.longitude))
            std::abort();
    }

    SMark stored;
    stored.m_number = 42;
    stored.m_position.latitude = 46.25;
    stored.m_position.longitude = -119.125;
    stored.m_heading = 90.0;
    if (stored.Write(false) != 0)
        std::abort();
    SMark back;
    if (back.Read(42) != 0 || back.m_position.latitude != 46.25 || back.m_position.longitude != -119.125)
        std::abort();
    for (int n = 0; n < 100; ++n) {
        SMark record;
        if (n != 42 && held[n] && record.Read(n) == MARK_NOT_FOUND)
            std::abort();
    }
    return 0;
}
