// Any bytes as the values of a settings section, read through every typed kind of row (with and
// without limits): no value may crash the reader or overrun the caller's buffer, and what the
// table writes back reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/SIniFile.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/fuzz/MemoryDrive.h"

namespace {

constexpr const char* kNames[] = {"Off", "Low", "High", nullptr};
constexpr int kBuffer = 12;

struct Values {
    uint8_t flag = 0;
    int32_t yesNo = 0, number = 0, longNumber = 0, limited = 0, choice = 0;
    uint32_t unsignedNumber = 0;
    float single = 0.0f;
    double precise = 0.0;
    char buffer[kBuffer + 1] = {};
    std::string text;
    int32_t pair[2] = {}, pair2[2] = {};

    // Every kind once, and the integer again between limits.
    void Table(INIITEM (&rows)[16])
    {
        const INIITEM table[16] = {
            {"Fuzz", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
            {"k1", INI_BOOL, &flag, "N", 0, 0, nullptr, nullptr},
            {"k2", INI_YESNO, &yesNo, "Y", 0, 0, nullptr, nullptr},
            {"k3", INI_INT, &number, "7", 0, 0, nullptr, nullptr},
            {"k4", INI_LONG, &longNumber, "-7", 0, 0, nullptr, nullptr},
            {"k5", INI_ULONG, &unsignedNumber, "7", 0, 0, nullptr, nullptr},
            {"k6", INI_FLOAT, &single, "1.5", 8, 3, "-1000", "1000"},
            {"k7", INI_DOUBLE, &precise, "2.25", 12, 6, nullptr, nullptr},
            {"k8", INI_WCHARBUF, buffer, "text", kBuffer, 0, nullptr, nullptr},
            {"k9", INI_CSTRING, &text, "text", 0, 0, nullptr, nullptr},
            {"k10", INI_INTPAIR, pair, "1,2", 0, 0, nullptr, nullptr},
            {"k11", INI_INTPAIR2, pair2, "3,4", 0, 0, nullptr, nullptr},
            {"k12", INI_ENUM, &choice, "Low", INIWIDTH(kNames), 0, nullptr, nullptr},
            {"k3", INI_INT, &limited, "5", 0, 0, "0", "10"},
            {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
            {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        };
        std::memcpy(rows, table, sizeof table);
    }
};

// A value cut at its buffer may end in a blank, which the file does not keep.
std::string Trimmed(const char* text)
{
    std::string t(text);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.pop_back();
    return t;
}

// What was read, written back and read again: the same text. A text with quotes or blanks at
// its ends is left out: the reader takes those off, and a value cut at its buffer can gain them.
bool ReadsBack(const std::string& again, const std::string& read)
{
    const auto loose = [](char c) { return c == '"' || c == '\'' || c == ' ' || c == '\t'; };
    if (!read.empty() && (loose(read.front()) || loose(read.back())))
        return true;
    return again == read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzing::MemoryDrive("ini-values-fuzz");
    static const std::string file = "C:\\v.ini";
    // One value a line, for k1 to k12 in turn.
    std::string text = "[Fuzz]\r\n";
    int key = 1;
    text += "k1=";
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' && key < 12) {
            text += "\r\nk" + std::to_string(++key) + "=";
        } else if (c != '\r' && c != '\n') {
            text += c;
        }
    }
    text += "\r\n";
    std::ofstream(folder + "/v.ini", std::ios::binary | std::ios::trunc) << text;

    plat::SetProfileFile(file);
    SIniFile ini;
    Values read;
    INIITEM rows[16];
    read.Table(rows);
    ini.ReadTable(rows);
    if (read.buffer[kBuffer] != '\0' || read.limited < 0 || read.limited > 10 || read.choice < -1 || read.choice > 2)
        std::abort();
    // Written back and read again: the same values (k3 is read twice, the second time clamped,
    // and the numbers with a precision are rounded, so those are left out; a text ends at a NUL
    // as the file's C text does).
    ini.WriteTable(rows);
    Values again;
    INIITEM rows2[16];
    again.Table(rows2);
    ini.ReadTable(rows2);
    if (!ReadsBack(again.text.c_str(), read.text.c_str()) || !ReadsBack(Trimmed(again.buffer), Trimmed(read.buffer)) ||
        again.pair[0] != read.pair[0] || again.pair[1] != read.pair[1] ||
        again.choice != read.choice || again.yesNo != read.yesNo || again.flag != read.flag ||
        again.unsignedNumber != read.unsignedNumber)
        std::abort();
    return 0;
}
