/*
 * Holds the fixed set of RV2 messages and a small message buffer with big-endian field access. For
 * each id and class, the set table gives the six data bytes a new message starts with. MessageSet
 * exposes that table, and the constructor writes the header and then copies one entry's bytes into
 * the buffer. Every read and write goes through Fits: a read out of range gives 0 and a write out
 * of range is dropped. MachineStateName turns a state number into its name.
 */
#include "flow/RV2Message.h"

#include <algorithm>
#include <iterator>

namespace {

// The data patterns that recur across the set.
#define RV2_ZEROS {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}
#define RV2_FFS {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}
// RV2_Zn: n leading zero bytes, the other data bytes 0xFF.
#define RV2_Z1 {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}
#define RV2_Z2 {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}
#define RV2_Z3 {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}
#define RV2_Z4 {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}
#define RV2_Z5 {0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}

// One-letter aliases keep the class column of the table short.
constexpr int R = RV2Message::kReply;
constexpr int Q = RV2Message::kRequest;
constexpr int C = RV2Message::kCommand;
constexpr int A = RV2Message::kAcknowledgement;

// A request and its reply share an id and differ only in class, so the id alone does not pick an
// entry.
constexpr RV2MessageDef kMessageSet[] = {
    // Channel group: commands and their acknowledgements.
    {0x300, C, RV2_Z5},  // meter calibration
    {0x301, C, RV2_Z2},  // TAD
    {0x302, C, RV2_Z3},  // device message
    {0x303, C, RV2_ZEROS},  // active boom extent
    {0x304, C, RV2_Z1},  // one-byte switch
    {0x305, C, RV2_Z3},  // trim
    {0x306, C, {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}},  // valve command
    {0x307, C, RV2_Z1},  // sub-coded command
    {0x308, C, RV2_Z5},  // target rate
    {0x309, C, RV2_ZEROS},  // position-loop gains
    {0x30A, C, RV2_ZEROS},  // flow-loop gains
    {0x30B, C, RV2_ZEROS},
    {0x30C, C, RV2_ZEROS},
    {0x30E, A, RV2_Z2},
    {0x30F, A, RV2_Z2},
    {0x310, A, RV2_Z1},
    {0x311, A, RV2_Z1},
    {0x312, A, RV2_Z1},
    {0x313, A, RV2_Z2},
    {0x314, A, RV2_Z2},
    {0x315, A, RV2_Z2},
    {0x316, A, RV2_Z2},
    {0x317, A, RV2_Z1},
    {0x318, A, RV2_Z1},
    {0x319, A, RV2_Z1},
    {0x31A, A, RV2_Z1},
    // Channel group: requests and replies.
    {0x31C, Q, RV2_Z1},  // per-channel value, channel 0
    {0x31D, Q, RV2_Z1},  // valve position
    {0x31E, Q, RV2_FFS},  // transducer reading
    {0x31F, Q, RV2_FFS},
    {0x320, Q, RV2_Z1},  // applied flow and rate
    {0x321, Q, {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0x31C, R, RV2_Z5},
    {0x31D, R, RV2_Z5},
    {0x31E, R, RV2_Z4},
    {0x31F, R, RV2_Z3},
    {0x320, R, RV2_ZEROS},
    {0x321, R, RV2_ZEROS},
    // Middle group, held only.
    {0x326, C, RV2_ZEROS},
    {0x327, C, RV2_Z4},
    {0x328, C, RV2_Z4},
    {0x329, C, RV2_Z1},
    {0x32A, C, RV2_Z2},
    {0x32B, C, RV2_Z3},
    {0x32C, C, RV2_Z4},
    {0x32D, C, RV2_Z5},
    {0x32E, C, RV2_Z3},
    {0x32F, C, RV2_Z2},
    {0x330, C, RV2_ZEROS},
    {0x331, C, RV2_Z3},
    {0x334, A, RV2_Z1},
    {0x335, A, RV2_Z1},
    {0x336, A, RV2_Z1},
    {0x337, A, RV2_Z1},
    {0x338, A, RV2_Z1},
    {0x339, A, RV2_Z1},
    {0x33A, A, RV2_Z1},
    {0x33B, A, RV2_Z1},
    {0x33C, A, RV2_Z1},
    {0x33D, A, RV2_Z1},
    {0x33E, A, RV2_Z1},
    {0x33F, A, RV2_Z1},
    {0x342, Q, RV2_FFS},
    {0x343, Q, RV2_FFS},
    {0x344, Q, RV2_FFS},
    {0x345, Q, RV2_FFS},
    {0x346, Q, {0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0x342, R, RV2_Z5},
    {0x343, R, RV2_Z3},
    {0x344, R, RV2_Z1},
    {0x345, R, RV2_Z2},
    {0x346, R, RV2_ZEROS},
    // System group: commands and their acknowledgements.
    {0x34C, C, RV2_Z3},  // speed and mode
    {0x34D, C, RV2_Z4},  // width
    {0x34E, C, {0xAA, 0x55, 0x44, 0x33, 0x22, 0x11}},  // start-up pattern
    {0x34F, C, RV2_FFS},  // clear the warnings
    {0x35A, A, RV2_Z2},
    {0x35B, A, RV2_Z1},
    {0x35C, A, RV2_ZEROS},
    {0x35D, A, RV2_Z1},
    // System group: requests and replies. The devices request always has bit 0 set.
    {0x369, Q, {0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF}},
    {0x36A, Q, RV2_FFS},
    {0x36B, Q, RV2_FFS},
    {0x36C, Q, RV2_FFS},
    {0x36D, Q, RV2_FFS},
    {0x36E, Q, RV2_FFS},
    {0x36F, Q, RV2_FFS},
    {0x370, Q, RV2_FFS},
    {0x371, Q, RV2_FFS},
    {0x372, Q, RV2_FFS},
    {0x369, R, RV2_Z3},  // devices and faults
    {0x36A, R, RV2_ZEROS},  // status
    {0x36B, R, RV2_ZEROS},  // hardware version
    {0x36C, R, RV2_Z3},  // manufacture date
    {0x36D, R, RV2_Z2},  // uptime
    {0x36E, R, RV2_ZEROS},  // serial number
    {0x36F, R, RV2_ZEROS},  // firmware version
    {0x370, R, RV2_ZEROS},  // communication status
    {0x371, R, RV2_Z2},  // latest warning
    {0x372, R, RV2_ZEROS},  // applied trim
};

#undef RV2_ZEROS
#undef RV2_FFS
#undef RV2_Z1
#undef RV2_Z2
#undef RV2_Z3
#undef RV2_Z4
#undef RV2_Z5

// Indexed by state number; the last name answers every number outside the known states.
constexpr const char* kStateNames[] = {
    "INIT",       "SELFTEST",   "ERR_SELFTEST",   "CONFIG_LIQ", "CONFIG_DRY",    "LIQ_PRIMARY",
    "LIQ_DUAL",   "LIQ_HOPPER", "DRY_GATE",       "BYPASS",     "BYPASS_RECOVER", "VALVE_TEST",
    "LIQ_SENS_FAIL", "DRY_NOT_ARMED", "DRY_SECUR_OVR", "MODE_UNDEFINED",
};
// A state added without a name here, or a name without a state, stops the build.
static_assert(std::size(kStateNames) == RV2Message::kStateUndefined + 1);

}  // namespace

RV2Message::RV2Message(int cls, int id, const uint8_t (&initial)[6])
{
    SetHeader(cls, id);
    // The entry's six initial bytes follow the header, starting at kDataOffset.
    std::copy(std::begin(initial), std::end(initial), m_bytes + kDataOffset);
}

void RV2Message::Clear()
{
    // The header becomes zero, so class 0 and id 0 until SetHeader runs; every data byte becomes
    // 0xFF.
    m_bytes[0] = 0;
    m_bytes[1] = 0;
    std::fill(m_bytes + kDataOffset, m_bytes + kSize, 0xFF);
}

void RV2Message::SetHeader(int cls, int id)
{
    // The class fills the top four bits and the id the low twelve, each masked first: class 2 with
    // id 0x31C gives 0x231C, stored as 23 1C, and an id of 0x1300 is cut to 0x300.
    SetU16(0, static_cast<uint16_t>(((cls & 0x0F) << 12) | (id & 0x0FFF)));
}

uint8_t RV2Message::U8(size_t offset) const
{
    // An out-of-range read gives 0, which cannot be told apart from a real zero byte.
    return Fits(offset, 1) ? m_bytes[offset] : 0;
}

void RV2Message::SetU8(size_t offset, uint8_t value)
{
    if (Fits(offset, 1))
        m_bytes[offset] = value;
}

uint16_t RV2Message::U16(size_t offset) const
{
    if (!Fits(offset, 2))
        return 0;
    // Big-endian, unlike the gate records: bytes 12 34 read as 0x1234.
    return static_cast<uint16_t>(m_bytes[offset] << 8 | m_bytes[offset + 1]);
}

void RV2Message::SetU16(size_t offset, uint16_t value)
{
    if (!Fits(offset, 2))
        return;
    m_bytes[offset] = static_cast<uint8_t>(value >> 8);
    m_bytes[offset + 1] = static_cast<uint8_t>(value);
}

uint32_t RV2Message::U32(size_t offset) const
{
    if (!Fits(offset, 4))
        return 0;
    // All four bytes are checked first, so a value that only half fits reads as 0 and not as half
    // a value; the high half comes first, so 12 34 56 78 reads as 0x12345678.
    return static_cast<uint32_t>(U16(offset)) << 16 | U16(offset + 2);
}

void RV2Message::SetU32(size_t offset, uint32_t value)
{
    if (!Fits(offset, 4))
        return;
    // Checked whole before either half is written, so an out-of-range value leaves the buffer
    // unchanged.
    SetU16(offset, static_cast<uint16_t>(value >> 16));
    SetU16(offset + 2, static_cast<uint16_t>(value));
}

std::span<const RV2MessageDef> RV2Message::MessageSet()
{
    // The span covers the whole table in its declared order, and the table lives as long as the
    // program.
    return kMessageSet;
}

const char* RV2Message::MachineStateName(int state)
{
    // Negative numbers and numbers from kStateUndefined upward all give MODE_UNDEFINED.
    return state >= 0 && state < kStateUndefined ? kStateNames[state] : kStateNames[kStateUndefined];
}
