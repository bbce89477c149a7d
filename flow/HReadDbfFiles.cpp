#include "flow/HReadDbfFiles.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/CVelmoraDoc.h"
#include "flow/HProfBlendsObject.h"
#include "platform/kernel/CodePage.h"

namespace {

constexpr uint8_t kDescriptorEnd = 0x0D;
constexpr uint64_t kDescriptorsStart = 32;
constexpr uint64_t kDescriptorSize = 32;
constexpr uint64_t kWidthInDescriptor = 16;

// The C library's conversion of text to a long, as a 32-bit value: blanks skipped, 0 without a
// number, a value past the range held at its end.
int32_t ToInteger(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

double ToReal(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// The field's first byte as a signed 8-bit value.
int16_t FirstCharacter(const std::string& text)
{
    return text.empty() ? 0 : static_cast<int16_t>(static_cast<int8_t>(text[0]));
}

}  // namespace

HReadDbfFiles::~HReadDbfFiles()
{
    Close();
}

int HReadDbfFiles::Open(const std::string& fileName)
{
    constexpr uint32_t kFlags = CFile::modeRead | CFile::typeBinary | CFile::shareExclusive;
    bool opened = m_file.Open(fileName, kFlags);
    if (!opened && fileName.size() >= 3) {
        const std::string backup = fileName.substr(0, fileName.size() - 3) + "Bak";
        opened = m_file.Open(backup, kFlags);
    }
    if (!opened)
        return -1;
    m_open = 1;
    return ReadHeader();
}

void HReadDbfFiles::Close()
{
    if (!m_open)
        return;
    m_file.Abort();
    m_open = 0;
}

bool HReadDbfFiles::ReadExactly(void* buffer, uint32_t count)
{
    return m_file.Read(buffer, count) == count;
}

bool HReadDbfFiles::SeekTo(uint64_t position)
{
    return m_file.Seek(static_cast<int64_t>(position), CFile::begin) == position;
}

int HReadDbfFiles::ReadHeader()
{
    try {
        const uint64_t length = m_file.GetLength();
        m_header.fileLength = length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length);
        uint8_t recordCount[4];
        uint8_t headerLength[2];
        uint8_t recordLength[2];
        if (!ReadExactly(&m_header.version, 1) || !ReadExactly(m_header.date, 3) ||
            !ReadExactly(recordCount, 4) || !ReadExactly(headerLength, 2) || !ReadExactly(recordLength, 2))
            return -1;
        m_header.recordCount = static_cast<uint32_t>(recordCount[0]) | static_cast<uint32_t>(recordCount[1]) << 8 |
                               static_cast<uint32_t>(recordCount[2]) << 16 |
                               static_cast<uint32_t>(recordCount[3]) << 24;
        m_header.headerLength = static_cast<int16_t>(headerLength[0] | headerLength[1] << 8);
        m_header.recordLength = static_cast<uint16_t>(recordLength[0] | recordLength[1] << 8);
        // The descriptors end at a 0x0D that stands where the next one would begin: a width,
        // a field address or a decimal count inside a descriptor may be 0x0D too (a field 13
        // wide), and must not end the count. The header length says where the records start,
        // so every descriptor and the terminator lie before it.
        const int64_t headerEnd = m_header.headerLength;
        int32_t fieldCount = 0;
        for (;;) {
            const uint64_t descriptor = kDescriptorsStart + kDescriptorSize * static_cast<uint64_t>(fieldCount);
            if (static_cast<int64_t>(descriptor) >= headerEnd || !SeekTo(descriptor))
                return -1;
            uint8_t first = 0;
            if (!ReadExactly(&first, 1))
                return -1;
            if (first == kDescriptorEnd)
                break;
            ++fieldCount;
        }
        m_header.fieldCount = fieldCount;
        uint64_t at = kDescriptorsStart + kWidthInDescriptor;
        if (!SeekTo(at))
            return -1;
        m_fieldWidths = std::make_unique<int[]>(static_cast<size_t>(m_header.fieldCount) + 1);
        for (int32_t field = 1; field <= m_header.fieldCount; ++field) {
            int8_t width = 0;
            if (!ReadExactly(&width, 1))
                return -1;
            m_fieldWidths[field] = width;
            at += kDescriptorSize;
            if (!SeekTo(at))
                return -1;
        }
        return 0;
    } catch (const CFileException&) {
        return -1;
    }
}

void HReadDbfFiles::StoreField(HProfBlendsObject& profile, int field, const std::string& text)
{
    switch (field) {
    case 1: profile.Name = plat::Cp1252ToUtf8(text); break;
    case 2: profile.ApCode = FirstCharacter(text); break;
    case 3: profile.MCode = ToInteger(text); break;
    case 4: profile.UCode = FirstCharacter(text); break;
    case 5: profile.GateUnitType = ToInteger(text); break;
    case 6: profile.BaseSpeed = ToInteger(text); break;
    case 7: profile.EverySpeed = ToInteger(text); break;
    case 8: profile.AjCode = ToInteger(text); break;
    case 9: profile.MaxLevel = ToInteger(text); break;
    case 10: profile.LeadTimeOnMs = ToInteger(text); break;
    case 11: profile.LeadTimeOffMs = ToInteger(text); break;
    case 12: profile.DefaultRate = ToReal(text); break;
    case 13: profile.DefaultLevel = ToInteger(text); break;
    case 14: profile.LevelCount = ToInteger(text); break;
    default: {
        // Fields 15 to 28: the rate and the gate of levels 1 to 7 in turn.
        const int level = (field - 15) / 2;
        if (level < 0 || level >= 7)
            break;
        if ((field - 15) % 2 == 0)
            profile.LevelRates[level] = ToReal(text);
        else
            profile.LevelGates[level] = ToInteger(text);
        break;
    }
    }
}

int HReadDbfFiles::ReadBlendProfiles()
{
    if (!m_open || !m_fieldWidths || m_header.fieldCount != kBlendFieldCount ||
        m_fieldWidths[1] != kNameWidth)
        return -1;
    // A width past the field buffer, or one that reads as negative, is no table of ours.
    for (int field = 1; field <= kBlendFieldCount; ++field) {
        if (m_fieldWidths[field] < 1 || m_fieldWidths[field] > kMaxFieldWidth)
            return -1;
    }
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return -1;
    try {
        const int64_t firstRecord = static_cast<int64_t>(m_header.headerLength) + 1;
        if (firstRecord < 0 || !SeekTo(static_cast<uint64_t>(firstRecord)))
            return -1;
        int64_t remaining = static_cast<int64_t>(m_header.fileLength) - firstRecord;
        for (uint32_t record = 0; record < m_header.recordCount; ++record) {
            auto profile = std::make_unique<HProfBlendsObject>();
            for (int field = 1; field <= kBlendFieldCount; ++field) {
                const int width = m_fieldWidths[field];
                char buffer[kMaxFieldWidth + 1] = {};
                if (!ReadExactly(buffer, static_cast<uint32_t>(width)))
                    return -1;
                // The text ends at a zero byte, as the field buffer's text does.
                StoreField(*profile, field, std::string(buffer, strnlen(buffer, static_cast<size_t>(width))));
                remaining -= width;
            }
            doc->AddBlendProfile(std::move(profile));
            uint8_t next = 0;  // the next record's deletion flag, or the end marker
            if (!ReadExactly(&next, 1))
                return -1;
            if (--remaining < 1)
                break;
        }
    } catch (const CFileException&) {
        return -1;
    }
    m_fieldWidths.reset();
    Close();
    return 0;
}
