#pragma once
// The settings reader and writer. Every subsystem declares its persistent settings as a table
// of rows, one table per section of the application's profile file (Ornwell.ini), and runs the
// whole table to read the settings at start-up, write them back, or reset them to their
// defaults; a table is written in one rewrite of the file. The reader keeps no state:
// everything comes with the table.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/PrivateProfile.h"

enum INITYPE : int32_t {
    INI_SECTION = 0,   // names the section
    INI_BOOL = 1,      // one byte 0/1, stored as a number
    INI_YESNO = 2,     // int32_t 0/1, stored as "Y"/"N"
    INI_INT = 3,       // int32_t
    INI_LONG = 4,      // int32_t, "%ld"
    INI_ULONG = 5,     // uint32_t, "%lu"
    INI_FLOAT = 6,     // float
    INI_DOUBLE = 7,    // double
    INI_WCHARBUF = 8,  // the caller's char buffer of width + 1 bytes
    INI_CSTRING = 9,   // std::string
    INI_INTPAIR = 10,  // int32_t[2], "%d,%d"
    INI_INTPAIR2 = 11, // the same
    INI_ENUM = 12,     // int32_t index into the name list, stored as the name
};

// The fifth field of a row: a field width (or buffer length), or for INI_ENUM the name list.
struct INIWIDTH {
    constexpr INIWIDTH(int w = 0) : width(w) {}
    constexpr INIWIDTH(const char* const* list) : names(list) {}
    int width = 0;
    const char* const* names = nullptr;
};

// One row of a settings table; a row with a null key ends the table.
struct INIITEM {
    const char* key;       // key name; the section name in an INI_SECTION row
    INITYPE type;
    void* target;          // the variable; a row without one is skipped
    const char* def;       // the default as text
    INIWIDTH width;        // float/double field width, buffer length, or the INI_ENUM names
    int precision;         // digits after the point; for INI_ENUM the number of names (below 1: up to the first null)
    const char* min;       // lowest valid value as text, null for none
    const char* max;       // highest valid value as text, null for none
};

class SIniFile {
public:
    SIniFile() = default;
    virtual ~SIniFile() = default;

    // Mode 1 writes the table, mode 2 applies its defaults, any other mode reads it.
    bool Process(const INIITEM* table, int mode);
    bool ReadTable(const INIITEM* table);
    bool WriteTable(const INIITEM* table);
    bool ApplyDefaults(const INIITEM* table);

    // False only for a null target.
    bool ReadValue(const char* section, const char* key, INITYPE type, void* target, const char* def,
                   INIWIDTH width, int precision, const char* min, const char* max);
    bool WriteValue(const char* section, const char* key, INITYPE type, const void* target,
                    INIWIDTH width, int precision, const char* min = nullptr, const char* max = nullptr);
    bool ApplyDefault(const char* section, const char* key, INITYPE type, void* target, const char* def,
                      INIWIDTH width, int precision, const char* min = nullptr, const char* max = nullptr);

    // The keys a write of the table sets, added to a save that writes keys of its own with
    // them, in one rewrite of the file (plat::WriteProfileKeys).
    static void AddTableKeys(const INIITEM* table, std::vector<plat::ProfileKey>& keys);
    // The text a value is written as; none when nothing is written (an INI_ENUM index outside
    // its list, a section row).
    static std::optional<std::string> ValueText(INITYPE type, const void* target, INIWIDTH width, int precision);

    // The key of the table's first INI_SECTION row; empty and false when there is none.
    static bool GetSectionName(const INIITEM* table, std::string& section);

    // True for a text beginning with "ON" in any case, or with '1', 'T' or 'Y' in either case.
    static bool ParseBoolText(const char* text);
    // Index of the first of `count` names (up to the first null when count < 1) equal to the
    // text, compared with case; -1 when none is, or text or list is missing.
    static int FindNameIndex(const char* text, const char* const* names, int count);
};
