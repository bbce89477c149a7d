/*
 * Moves values between the private profile file and program variables described by INIITEM tables.
 * Process picks reading, writing or defaults for a table; each walks every row with ForEachRow
 * under the table's section name and switches on the row's type, which also says how target is
 * cast. Reading parses texts with local scanf-like helpers, checks min and max and falls back to
 * the row's default; writing turns each target into text with ValueText and saves the whole table
 * in one rewrite.
 */
#include "foundation/SIniFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"

namespace {

// The longest text value taken from the file.
constexpr uint32_t kTextLimit = 4096;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

const char* SkipSpace(const char* text)
{
    while (*text && IsSpace(*text))
        ++text;
    return text;
}

// The decimal integer a text begins with (blanks and a sign first), 0 when there is none;
// wraps at 32 bits as the profile's integer read does.
int32_t IntOf(const char* text)
{
    if (!text)
        return 0;
    const char* p = SkipSpace(text);
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    // Characters after the digits are ignored: "  -12x" gives -12, and " x" gives 0.
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// scanf's "%ld" and "%lu" for 32-bit longs: false when no digits follow the blanks and sign.
// Values beyond the type saturate, as strtol and strtoul do.
bool ScanLong(const char* text, int32_t& out)
{
    if (!text)
        return false;
    const char* p = SkipSpace(text);
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Once past 2^32 the value stops growing, which is already beyond either limit, so a long
        // digit run cannot overflow int64_t: "99999999999" gives 2147483647.
        if (value <= int64_t{1} << 32)
            value = value * 10 + (*p - '0');
        ++p;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        value = std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        value = std::numeric_limits<int32_t>::min();
    out = static_cast<int32_t>(value);
    return true;
}

bool ScanULong(const char* text, uint32_t& out)
{
    if (!text)
        return false;
    const char* p = SkipSpace(text);
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    uint64_t value = 0;
    bool overflow = false;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + static_cast<uint64_t>(*p++ - '0');
        if (value > std::numeric_limits<uint32_t>::max()) {
            overflow = true;
            value = std::numeric_limits<uint32_t>::max();
        }
    }
    // Overflow gives the maximum even after '-'; otherwise a minus wraps, so "-1" gives
    // 4294967295.
    if (overflow)
        out = std::numeric_limits<uint32_t>::max();
    else
        out = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return true;
}

// scanf's "%f" / "%lf": the number the text begins with, in the C locale.
template <typename T>
bool ScanFloating(const char* text, T& out)
{
    if (!text)
        return false;
    const char* p = SkipSpace(text);
    bool negative = false;
    // The sign is taken here, so a leading '+' is accepted although from_chars does not take one,
    // and a second sign ("+-1", "--1") is refused.
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        if (*p == '+' || *p == '-')
            return false;
    }
    T value{};
    const auto result = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return false;
    if (result.ec == std::errc::result_out_of_range) {
        // Too large becomes infinite and too small zero, as strtod gives them.
        const std::string_view digits(p, static_cast<size_t>(result.ptr - p));
        const size_t e = digits.find_first_of("eE");
        // An exponent with '-' marks an underflow: "1e-400" gives 0 and "1e400" infinity.
        const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = tiny ? T{} : std::numeric_limits<T>::infinity();
    }
    out = negative ? -value : value;
    return true;
}

// scanf's "%d,%d": the fields that parsed are stored, the others keep their value.
void ScanPair(const char* text, int32_t* pair)
{
    if (!text)
        return;
    int32_t first;
    const char* p = SkipSpace(text);
    const char* start = p;
    // The sign and digits are skipped here only to find where the comma must be; ScanLong does the
    // conversion. "3,4" fills both, "3" only the first, "3, 4" both since ScanLong skips blanks,
    // "x,4" neither.
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9' || !ScanLong(start, first))
        return;
    pair[0] = first;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p != ',')
        return;
    int32_t second;
    if (ScanLong(p + 1, second))
        pair[1] = second;
}

std::string ReadText(const char* section, const char* key, const char* def)
{
    // A null default becomes the empty text, and kTextLimit is passed as the longest text to take.
    return GetPrivateProfileString(section, key, def ? def : "", plat::ProfileFile(), kTextLimit);
}

int32_t ReadInt(const char* section, const char* key, int32_t def)
{
    return GetPrivateProfileInt(section, key, def, plat::ProfileFile());
}

bool WriteText(const char* section, const char* key, const std::string& value)
{
    return WritePrivateProfileString(section, key, value.c_str(), plat::ProfileFile());
}

// Copies a text into the caller's buffer of width + 1 bytes, never splitting a character.
void CopyToBuffer(const std::string& text, char* buffer, int width)
{
    if (width < 1)
        return;  // the buffer's size is unknown: nothing may be written into it
    // "aé" with width 2 is the bytes 61 C3 A9: byte 2 is a continuation, so n falls to 1 and only
    // "a" is copied.
    size_t n = std::min(text.size(), static_cast<size_t>(width));
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

int DefaultIndex(const char* def, const char* const* names, int count)
{
    // An empty default, or one that names no entry, gives index 0.
    if (!def || !*def)
        return 0;
    const int index = SIniFile::FindNameIndex(def, names, count);
    return index < 0 ? 0 : index;
}

std::string FloatText(double value, int width, int precision)
{
    // Width and precision below 1 mean none given: width 8, precision 2 prints 3.14159 as "
    // 3.14".
    if (width < 1 && precision < 1)
        return plat::Format("%f", value);
    if (width < 1)
        return plat::Format("%.*f", precision, value);
    if (precision < 1)
        return plat::Format("%*f", width, value);
    return plat::Format("%*.*f", width, precision, value);
}

}  // namespace

bool SIniFile::Process(const INIITEM* table, int mode)
{
    // Mode 1 writes, 2 loads defaults, anything else reads.
    if (mode == 1)
        return WriteTable(table);
    if (mode == 2)
        return ApplyDefaults(table);
    return ReadTable(table);
}

bool SIniFile::GetSectionName(const INIITEM* table, std::string& section)
{
    section.clear();
    // The table ends at the first row with a null key; the first INI_SECTION row names the section
    // for every row, wherever it stands.
    for (const INIITEM* row = table; row && row->key; ++row)
        if (row->type == INI_SECTION) {
            section = row->key;
            return true;
        }
    return false;
}

namespace {

// Calls visit(section, row) for every row of the table, section being the table's own.
template <typename Visit>
void ForEachRow(const INIITEM* table, Visit visit)
{
    std::string section;
    SIniFile::GetSectionName(table, section);
    // Section rows are visited too; each handler treats INI_SECTION as nothing to do.
    for (const INIITEM* row = table; row && row->key; ++row)
        visit(section.c_str(), *row);
}

}  // namespace

bool SIniFile::ReadTable(const INIITEM* table)
{
    ForEachRow(table, [this](const char* section, const INIITEM& row) {
        ReadValue(section, row.key, row.type, row.target, row.def, row.width, row.precision, row.min,
                  row.max);
    });
    return true;
}

bool SIniFile::WriteTable(const INIITEM* table)
{
    // One rewrite of the file for the whole table: a kill or a reader finds this save whole
    // or the one before.
    std::vector<plat::ProfileKey> keys;
    AddTableKeys(table, keys);
    plat::WriteProfileKeys(plat::ProfileFile(), keys);
    return true;
}

void SIniFile::AddTableKeys(const INIITEM* table, std::vector<plat::ProfileKey>& keys)
{
    ForEachRow(table, [&keys](const char* section, const INIITEM& row) {
        // Rows without a target, and rows for which ValueText gives no text, are left out of the
        // key list.
        if (!row.target)
            return;
        if (std::optional<std::string> text = ValueText(row.type, row.target, row.width, row.precision))
            keys.push_back({section, row.key, std::move(text)});
    });
}

bool SIniFile::ApplyDefaults(const INIITEM* table)
{
    ForEachRow(table, [this](const char* section, const INIITEM& row) {
        ApplyDefault(section, row.key, row.type, row.target, row.def, row.width, row.precision, row.min,
                     row.max);
    });
    return true;
}

bool SIniFile::ParseBoolText(const char* text)
{
    if (!text || !*text)
        return false;
    // Only ASCII letters are raised, by the 32 between cases.
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    // "on", "On" and "ON" are true; otherwise the first character decides, so "Yes", "true" and
    // "1" are true and "off", "N" and "0" are false. text[1] is readable because text is not
    // empty.
    if (upper(text[0]) == 'O' && upper(text[1]) == 'N')
        return true;
    const char first = upper(text[0]);
    return first == '1' || first == 'T' || first == 'Y';
}

int SIniFile::FindNameIndex(const char* text, const char* const* names, int count)
{
    if (!text || !names)
        return -1;
    // A count below 1 lets the null entry alone end the list; matching is exact and
    // case-sensitive.
    for (int i = 0; (count < 1 || i < count) && names[i]; ++i)
        if (std::strcmp(names[i], text) == 0)
            return i;
    return -1;
}

bool SIniFile::ReadValue(const char* section, const char* key, INITYPE type, void* target,
                         const char* def, INIWIDTH width, int precision, const char* min,
                         const char* max)
{
    if (!target)
        return false;
    const char* d = def ? def : "";
    const bool hasDefault = def && *def;
    switch (type) {
    case INI_SECTION: break;
    case INI_BOOL:
        *static_cast<unsigned char*>(target) = ReadInt(section, key, ParseBoolText(d) ? 1 : 0) != 0;
        break;
    case INI_YESNO:
        *static_cast<int32_t*>(target) = ParseBoolText(ReadText(section, key, d).c_str()) ? 1 : 0;
        break;
    case INI_INT: {
        // Out of range falls back to the default even when it is empty (IntOf gives 0): min "0",
        // max "10", default "5" and a stored 12 give 5.
        int32_t value = ReadInt(section, key, IntOf(d));
        if ((min && value < IntOf(min)) || (max && value > IntOf(max)))
            value = IntOf(d);
        *static_cast<int32_t*>(target) = value;
        break;
    }
    case INI_LONG: {
        auto& value = *static_cast<int32_t*>(target);
        // When the text has no digits ScanLong stores nothing and the target keeps its earlier
        // value; the range fallback needs a non-empty default, else the out-of-range value stays.
        ScanLong(ReadText(section, key, d).c_str(), value);
        if (((min && value < IntOf(min)) || (max && value > IntOf(max))) && hasDefault)
            value = IntOf(d);
        break;
    }
    case INI_ULONG: {
        auto& value = *static_cast<uint32_t*>(target);
        ScanULong(ReadText(section, key, d).c_str(), value);
        uint32_t low = 0, high = 0;
        // A bound that fails to parse sets no limit.
        const bool below = min && ScanULong(min, low) && value < low;
        const bool above = max && ScanULong(max, high) && value > high;
        if ((below || above) && hasDefault)
            ScanULong(d, value);
        break;
    }
    case INI_FLOAT: {
        auto& value = *static_cast<float*>(target);
        ScanFloating(ReadText(section, key, d).c_str(), value);
        double low = 0, high = 0;
        // Bounds are parsed and compared as double, so the float value is widened first.
        const bool below = min && ScanFloating(min, low) && static_cast<double>(value) < low;
        const bool above = max && ScanFloating(max, high) && static_cast<double>(value) > high;
        if ((below || above) && hasDefault)
            ScanFloating(d, value);
        break;
    }
    case INI_DOUBLE: {
        auto& value = *static_cast<double*>(target);
        ScanFloating(ReadText(section, key, d).c_str(), value);
        double low = 0, high = 0;
        const bool below = min && ScanFloating(min, low) && value < low;
        const bool above = max && ScanFloating(max, high) && value > high;
        if ((below || above) && hasDefault)
            ScanFloating(d, value);
        break;
    }
    case INI_WCHARBUF:
        // width.width is the buffer's size less its terminator.
        CopyToBuffer(ReadText(section, key, d), static_cast<char*>(target), width.width);
        break;
    case INI_CSTRING: *static_cast<std::string*>(target) = ReadText(section, key, d); break;
    case INI_INTPAIR:
    case INI_INTPAIR2: ScanPair(ReadText(section, key, d).c_str(), static_cast<int32_t*>(target)); break;
    case INI_ENUM: {
        auto& value = *static_cast<int32_t*>(target);
        // For enums precision carries the name count and width the name list. The default's index
        // is stored first and replaced only when the file's text matches a name exactly; unknown
        // text keeps the default.
        const int count = precision;
        value = DefaultIndex(d, width.names, count);
        if (width.names) {
            const int index = FindNameIndex(ReadText(section, key, d).c_str(), width.names, count);
            if (index >= 0)
                value = index;
        }
        break;
    }
    }
    return true;
}

bool SIniFile::WriteValue(const char* section, const char* key, INITYPE type, const void* target,
                          INIWIDTH width, int precision, const char*, const char*)
{
    if (!target)
        return false;
    // min and max are not used when writing; a row with no text writes nothing but still returns
    // true.
    if (const std::optional<std::string> text = ValueText(type, target, width, precision))
        WriteText(section, key, *text);
    return true;
}

std::optional<std::string> SIniFile::ValueText(INITYPE type, const void* target, INIWIDTH width, int precision)
{
    switch (type) {
    case INI_SECTION: break;
    // "1"/"0" and "Y"/"N" read back through ParseBoolText to the same values.
    case INI_BOOL: return *static_cast<const unsigned char*>(target) ? "1" : "0";
    case INI_YESNO: return *static_cast<const int32_t*>(target) ? "Y" : "N";
    case INI_INT: return plat::Format("%d", *static_cast<const int32_t*>(target));
    case INI_LONG: return plat::Format("%ld", *static_cast<const int32_t*>(target));
    case INI_ULONG: return plat::Format("%lu", *static_cast<const uint32_t*>(target));
    case INI_FLOAT:
        return FloatText(static_cast<double>(*static_cast<const float*>(target)), width.width, precision);
    case INI_DOUBLE: return FloatText(*static_cast<const double*>(target), width.width, precision);
    case INI_WCHARBUF: {
        const char* buffer = static_cast<const char*>(target);
        // With a width given, strnlen stops at width characters even without a terminator in the
        // buffer.
        const size_t length = width.width >= 1 ? strnlen(buffer, static_cast<size_t>(width.width))
                                               : std::strlen(buffer);
        return std::string(buffer, length);
    }
    case INI_CSTRING: return *static_cast<const std::string*>(target);
    case INI_INTPAIR:
    case INI_INTPAIR2: {
        const int32_t* pair = static_cast<const int32_t*>(target);
        return plat::Format("%d,%d", pair[0], pair[1]);
    }
    case INI_ENUM: {
        const int32_t index = *static_cast<const int32_t*>(target);
        // A negative index, one at or past the count, or a missing list writes nothing.
        if (!width.names || index < 0 || (precision >= 1 && index >= precision))
            break;
        // Every entry up to index is checked for the list's null end before names[index] is read.
        for (int32_t i = 0; i <= index; ++i)
            if (!width.names[i])
                return std::nullopt;  // beyond the list's end
        return width.names[index];
    }
    }
    return std::nullopt;
}

bool SIniFile::ApplyDefault(const char*, const char*, INITYPE type, void* target, const char* def,
                            INIWIDTH width, int precision, const char*, const char*)
{
    if (!target)
        return false;
    // Defaults go in without any range check; INT and LONG both take IntOf, while ULONG, FLOAT and
    // DOUBLE keep the target's value when the default does not parse.
    const char* d = def ? def : "";
    switch (type) {
    case INI_SECTION: break;
    case INI_BOOL: *static_cast<unsigned char*>(target) = ParseBoolText(d) ? 1 : 0; break;
    case INI_YESNO: *static_cast<int32_t*>(target) = ParseBoolText(d) ? 1 : 0; break;
    case INI_INT:
    case INI_LONG: *static_cast<int32_t*>(target) = IntOf(d); break;
    case INI_ULONG: ScanULong(d, *static_cast<uint32_t*>(target)); break;
    case INI_FLOAT: ScanFloating(d, *static_cast<float*>(target)); break;
    case INI_DOUBLE: ScanFloating(d, *static_cast<double*>(target)); break;
    case INI_WCHARBUF: CopyToBuffer(d, static_cast<char*>(target), width.width); break;
    case INI_CSTRING: *static_cast<std::string*>(target) = d; break;
    case INI_INTPAIR:
    case INI_INTPAIR2: ScanPair(d, static_cast<int32_t*>(target)); break;
    case INI_ENUM: *static_cast<int32_t*>(target) = DefaultIndex(d, width.names, precision); break;
    }
    return true;
}
