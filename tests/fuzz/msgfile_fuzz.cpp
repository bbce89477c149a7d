// Message files are written by translators and copied from sticks: any bytes must load whole
// and section by section, and every lookup must give a text of at most 301 characters.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "foundation/SMsg.h"
#include "platform/kernel/WinPath.h"
#include "tests/fuzz/MemoryDrive.h"

namespace {

size_t Characters(const std::string& text)
{
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzing::MemoryDrive("msgfile-fuzz");
    {
        std::ofstream out(folder + "/FRENCH.MSG", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    SMsg msg;
    msg.SetSectionNames(g_MsgSectionNames);
    msg.SetEnglishFile("C:\\FRENCH.MSG");
    msg.SetFileName("C:\\FRENCH.MSG");
    const uint16_t numbers[] = {0, 1, 5, 100, 30601, 65535};
    for (uint16_t section : {0, 1, 17, 19, 22})
        for (uint16_t number : numbers)
            if (Characters(msg.Get(section, number)) > 301)
                std::abort();
    if (msg.LoadFile("C:\\FRENCH.MSG", false) != 0)
        std::abort();
    for (uint16_t section : {0, 9, 17, 21})
        for (uint16_t number : numbers)
            if (Characters(msg.Get(section, number)) > 301)
                std::abort();
    return 0;
}
