/*
 * Each key of the settings file is one row of kKeys, naming its section, default text, read rule
 * and the member pointer of its field. DefaultFileText, SectionNames, Load, Save and CopyFrom all
 * walk that table in its order, so adding a row is enough to give a new field its default text,
 * its read rule, its copying and its saving. Load and Save first create a missing file from
 * DefaultFileText. Load then reads every key and sets m_loaded. Save writes only once that flag is
 * set, whether by Load or by CopyFrom from a loaded record.
 */
#include "flow/Rv2Settings.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"

Rv2Settings g_Rv2Settings;

namespace {

// How a value read is brought into its range.
enum class ReadRule {
    None,
    Outside,    // outside low..high gives the fallback
    Below,      // below low gives the fallback
    Limit,      // limited to low..high
    Positive,   // 0 or less gives the fallback
    TrimNumber, // the trim's number rule
};

// One key of the file, with the field it lives in (one of the three member pointers).
struct Key {
    const char* section;
    const char* name;
    const char* defaultText;
    ReadRule rule;
    // Outside and Limit use low and high; Below uses only low. The fallback is a double and is
    // truncated for integer rows: PriPTOL (Below, low 5, fallback 50) turns a read of 3 into 50
    // but keeps 5.
    int32_t low;
    int32_t high;
    double fallback;
    std::atomic<int32_t> Rv2Settings::*i = nullptr;
    std::atomic<uint16_t> Rv2Settings::*u = nullptr;
    std::atomic<double> Rv2Settings::*d = nullptr;
    // This is the text length passed to GetPrivateProfileString for double rows only; HopperSize
    // reads with 50 instead.
    uint32_t textBuffer = 260;  // characters a double's text is read into
};

// DefaultFileText and SectionNames compare these pointers, not their text. A section's rows must
// use the same constant and stay next to each other, or its header is written again.
constexpr const char* kLiquid = "RV2 Liquid";
constexpr const char* kHopper = "RV2 Hopper";
constexpr const char* kDevices = "RV2 Devices";
constexpr const char* kLpgt = "RV2 LPGT";

using S = Rv2Settings;
using R = ReadRule;

// The keys in the file's order, section by section.
const Key kKeys[] = {
    {kLiquid, "TrimMode", "0", R::Outside, 0, 1, 0, &S::TrimMode},
    {kLiquid, "TrimPct", "1.0", R::TrimNumber, 0, 0, 1.0, nullptr, nullptr, &S::TrimPct},
    {kLiquid, "TrimRate", "1.0", R::TrimNumber, 0, 0, 1.0, nullptr, nullptr, &S::TrimRate},
    {kLiquid, "TrimRateIdx", "0", R::Below, 0, 0, 0, &S::TrimRateIdx},
    {kLiquid, "CANHz", "0", R::None, 0, 0, 0, &S::CANHz},
    {kLiquid, "ValveAdjust", "0", R::None, 0, 0, 0, &S::ValveAdjust},
    {kLiquid, "ValveAdjustPct", "0", R::Limit, 0, 100, 0, nullptr, &S::ValveAdjustPct},
    {kHopper, "HopperZ", "80.0", R::Positive, 0, 0, 80.0, nullptr, nullptr, &S::HopperZ},
    {kHopper, "HopperSize", "757.082", R::Positive, 0, 0, 757.082, nullptr, nullptr, &S::HopperSize, 50},
    {kDevices, "PTPri", "0", R::None, 0, 0, 0, &S::PTPri},
    {kDevices, "HTPri", "0", R::None, 0, 0, 0, &S::HTPri},
    {kDevices, "BCPri", "0", R::None, 0, 0, 0, &S::BCPri},
    {kDevices, "RunNODevicesPri", "0", R::None, 0, 0, 0, &S::RunNODevicesPri},
    {kDevices, "PTDual", "0", R::None, 0, 0, 0, &S::PTDual},
    {kDevices, "HTDual", "0", R::None, 0, 0, 0, &S::HTDual},
    {kDevices, "RunNODevicesDual", "0", R::None, 0, 0, 0, &S::RunNODevicesDual},
    {kLpgt, "PriFPGain", "5000", R::Below, 1, 0, 5000, nullptr, &S::PriFPGain},
    {kLpgt, "PriFGGain", "100", R::Below, 0, 0, 100, nullptr, &S::PriFGGain},
    {kLpgt, "PriFTOL", "50", R::Below, 0, 0, 50, nullptr, &S::PriFTOL},
    {kLpgt, "PriFQuick", "1", R::Outside, 0, 2, 1, &S::PriFQuick},
    {kLpgt, "PriPPGain", "10000", R::Below, 1, 0, 10000, nullptr, &S::PriPPGain},
    {kLpgt, "PriPGGain", "100", R::Below, 0, 0, 100, nullptr, &S::PriPGGain},
    {kLpgt, "PriPTOL", "50", R::Below, 5, 0, 50, nullptr, &S::PriPTOL},
    {kLpgt, "PriPQuick", "1", R::Outside, 0, 2, 1, &S::PriPQuick},
    {kLpgt, "DualFPGain", "5000", R::Below, 1, 0, 5000, nullptr, &S::DualFPGain},
    {kLpgt, "DualFGGain", "100", R::Below, 0, 0, 100, nullptr, &S::DualFGGain},
    {kLpgt, "DualFTOL", "50", R::Below, 0, 0, 50, nullptr, &S::DualFTOL},
    {kLpgt, "DualFQuick", "1", R::Outside, 0, 2, 1, &S::DualFQuick},
    {kLpgt, "DualPPGain", "10000", R::Below, 1, 0, 10000, nullptr, &S::DualPPGain},
    {kLpgt, "DualPGGain", "100", R::Below, 0, 0, 100, nullptr, &S::DualPGGain},
    {kLpgt, "DualPTOL", "50", R::Below, 5, 0, 50, nullptr, &S::DualPTOL},
    {kLpgt, "DualPQuick", "1", R::Outside, 0, 2, 1, &S::DualPQuick},
};

// Positive and TrimNumber fall to the default case and pass through here unchanged; Load applies
// them only to double rows. Limit clamps rather than falling back: ValveAdjustPct (0..100) turns
// 150 into 100 and -3 into 0. Outside with PriFQuick (0..2, fallback 1) turns 3 into 1.
int64_t ApplyRule(const Key& key, int64_t v)
{
    const auto fallback = static_cast<int64_t>(key.fallback);
    switch (key.rule) {
    case R::Outside:
        return v < key.low || v > key.high ? fallback : v;
    case R::Below:
        return v < key.low ? fallback : v;
    case R::Limit:
        return v < key.low ? key.low : v > key.high ? key.high : v;
    default:
        return v;
    }
}

void CreateWhenMissing(const std::string& file)
{
    const uint32_t attributes = GetFileAttributes(file);
    // Any failure to get the attributes counts as a missing file, and the whole file is then
    // written with the default text.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        plat::WriteFileAtomically(file, Rv2Settings::DefaultFileText());
}

}  // namespace

std::string Rv2Settings::DefaultFileText()
{
    std::string text;
    const char* section = nullptr;
    for (const Key& key : kKeys) {
        // A header is written whenever the section pointer changes. The first row gives "[RV2
        // Liquid]\r\nTrimMode=0\r\n".
        if (key.section != section) {
            section = key.section;
            text += std::string("[") + section + "]\r\n";
        }
        text += std::string(key.name) + "=" + key.defaultText + "\r\n";
    }
    return text;
}

std::vector<const char*> Rv2Settings::SectionNames()
{
    std::vector<const char*> sections;
    // Consecutive rows of one section collapse into one entry, giving the four sections in table
    // order.
    for (const Key& key : kKeys)
        if (sections.empty() || sections.back() != key.section)
            sections.push_back(key.section);
    return sections;
}

double Rv2Settings::ReadTrimNumber(const std::string& text)
{
    // strtod gives 0 both for the text "0" and for text it cannot convert. The first-character
    // test tells them apart: "0" stays 0.0, while "abc", "" and " 0" become 1.0, and "-2" becomes
    // 1.0 through the first test.
    const double value = std::strtod(text.c_str(), nullptr);
    if (value < 0.0)
        return 1.0;
    if (value == 0.0 && (text.empty() || text[0] != '0'))
        return 1.0;
    return value;
}

void Rv2Settings::Load(const std::string& file)
{
    CreateWhenMissing(file);
    for (const Key& key : kKeys) {
        if (key.d) {
            // The default text is returned when the key is absent.
            const std::string text = GetPrivateProfileString(key.section, key.name, key.defaultText, file, key.textBuffer);
            double value;
            if (key.rule == R::TrimNumber) {
                value = ReadTrimNumber(text);
            } else {
                value = std::strtod(text.c_str(), nullptr);
                // The negated comparison also sends a NaN read to the fallback.
                if (key.rule == R::Positive && !(value > 0.0))
                    value = key.fallback;
            }
            (this->*key.d) = value;
            continue;
        }
        // The rule is applied once to the full number. For a 16-bit row it is applied again after
        // masking: PriFPGain (Below, low 1) keeps 70000 through the first pass, and the low 16
        // bits, 4464, also pass; 65536 passes first, masks to 0, and falls back to 5000.
        const int64_t read = ApplyRule(key, GetPrivateProfileInt(key.section, key.name, std::atoi(key.defaultText), file));
        if (key.i) {
            (this->*key.i) = static_cast<int32_t>(read);
        } else {
            // The fields are 16-bit: a larger number keeps its low 16 bits, which must still
            // meet the rule (65536 is no gain of 0).
            (this->*key.u) = static_cast<uint16_t>(ApplyRule(key, read & 0xFFFF));
        }
    }
    // This is set only after every row is read, so Save stays disabled until a full Load has
    // finished.
    m_loaded = true;
}

void Rv2Settings::Save(const std::string& file) const
{
    if (!m_loaded.load())
        return;
    CreateWhenMissing(file);
    std::vector<plat::ProfileKey> keys;
    for (const Key& key : kKeys) {
        std::string text;
        if (key.d)
            text = plat::Format("%f", (this->*key.d).load());
        else if (key.i)
            text = plat::Format("%d", (this->*key.i).load());
        else
            text = plat::Format("%u", static_cast<unsigned>((this->*key.u).load()));
        keys.push_back({key.section, key.name, std::move(text)});
    }
    plat::WriteProfileKeys(file, keys, plat::ProfileDamage::Dropped);
}

void Rv2Settings::CopyFrom(const Rv2Settings& other)
{
    // Each field is loaded from the other record and stored on its own, so a reader on another
    // thread can see some values copied and others not yet.
    for (const Key& key : kKeys) {
        if (key.d)
            (this->*key.d) = (other.*key.d).load();
        else if (key.i)
            (this->*key.i) = (other.*key.i).load();
        else
            (this->*key.u) = (other.*key.u).load();
    }
    // Copying an unloaded record also clears this flag, which makes this record's Save do nothing.
    m_loaded = other.m_loaded.load();
}
