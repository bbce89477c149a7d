// The second-generation controller's messages: every record the flow controller holds against
// the message set (header bytes and initial data), and the big-endian field access.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "flow/CFlowControl.h"
#include "flow/RV2Message.h"

namespace {

// Formats count bytes as two-digit uppercase hex separated by single spaces, e.g. {0x63, 0x08} as
// "63 08"; one fits a space, two digits and the terminator.
std::string Hex(const uint8_t* bytes, size_t count)
{
    std::string text;
    char one[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(one, sizeof one, i ? " %02X" : "%02X", bytes[i]);
        text += one;
    }
    return text;
}

// Identifiers first to last (inclusive) of one class, each starting with the same data.
struct Expected {
    int cls;
    int first;
    int last;
    // The six data bytes in Hex's form.
    const char* data;
};

// Shared by the many ranges that start all zero or all FF.
constexpr const char* kZeros = "00 00 00 00 00 00";
constexpr const char* kFfs = "FF FF FF FF FF FF";

// Classes as the link tests use them: 6 commands, 7 acknowledgements, 5 requests, 4 replies;
// identifiers in the gaps, such as 0x30D or 0x322 to 0x325, have no record.
const Expected kExpected[] = {
    // Channel group commands.
    {6, 0x300, 0x300, "00 00 00 00 00 FF"},
    {6, 0x301, 0x301, "00 00 FF FF FF FF"},
    {6, 0x302, 0x302, "00 00 00 FF FF FF"},
    {6, 0x303, 0x303, kZeros},
    {6, 0x304, 0x304, "00 FF FF FF FF FF"},
    {6, 0x305, 0x305, "00 00 00 FF FF FF"},
    {6, 0x306, 0x306, "00 00 00 00 FF 00"},
    {6, 0x307, 0x307, "00 FF FF FF FF FF"},
    {6, 0x308, 0x308, "00 00 00 00 00 FF"},
    {6, 0x309, 0x30C, kZeros},
    // Their acknowledgements.
    {7, 0x30E, 0x30F, "00 00 FF FF FF FF"},
    {7, 0x310, 0x312, "00 FF FF FF FF FF"},
    {7, 0x313, 0x316, "00 00 FF FF FF FF"},
    {7, 0x317, 0x31A, "00 FF FF FF FF FF"},
    // Channel group requests and replies.
    {5, 0x31C, 0x31D, "00 FF FF FF FF FF"},
    {5, 0x31E, 0x31F, kFfs},
    {5, 0x320, 0x320, "00 FF FF FF FF FF"},
    {5, 0x321, 0x321, "01 FF FF FF FF FF"},
    {4, 0x31C, 0x31D, "00 00 00 00 00 FF"},
    {4, 0x31E, 0x31E, "00 00 00 00 FF FF"},
    {4, 0x31F, 0x31F, "00 00 00 FF FF FF"},
    {4, 0x320, 0x321, kZeros},
    // Middle group.
    {6, 0x326, 0x326, kZeros},
    {6, 0x327, 0x328, "00 00 00 00 FF FF"},
    {6, 0x329, 0x329, "00 FF FF FF FF FF"},
    {6, 0x32A, 0x32A, "00 00 FF FF FF FF"},
    {6, 0x32B, 0x32B, "00 00 00 FF FF FF"},
    {6, 0x32C, 0x32C, "00 00 00 00 FF FF"},
    {6, 0x32D, 0x32D, "00 00 00 00 00 FF"},
    {6, 0x32E, 0x32E, "00 00 00 FF FF FF"},
    {6, 0x32F, 0x32F, "00 00 FF FF FF FF"},
    {6, 0x330, 0x330, kZeros},
    {6, 0x331, 0x331, "00 00 00 FF FF FF"},
    {7, 0x334, 0x33F, "00 FF FF FF FF FF"},
    {5, 0x342, 0x345, kFfs},
    {5, 0x346, 0x346, "02 FF FF FF FF FF"},
    {4, 0x342, 0x342, "00 00 00 00 00 FF"},
    {4, 0x343, 0x343, "00 00 00 FF FF FF"},
    {4, 0x344, 0x344, "00 FF FF FF FF FF"},
    {4, 0x345, 0x345, "00 00 FF FF FF FF"},
    {4, 0x346, 0x346, kZeros},
    // System group.
    {6, 0x34C, 0x34C, "00 00 00 FF FF FF"},
    {6, 0x34D, 0x34D, "00 00 00 00 FF FF"},
    {6, 0x34E, 0x34E, "AA 55 44 33 22 11"},
    {6, 0x34F, 0x34F, kFfs},
    {7, 0x35A, 0x35A, "00 00 FF FF FF FF"},
    {7, 0x35B, 0x35B, "00 FF FF FF FF FF"},
    {7, 0x35C, 0x35C, kZeros},
    {7, 0x35D, 0x35D, "00 FF FF FF FF FF"},
    {5, 0x369, 0x369, "01 00 00 FF FF FF"},  // bit 0 of the devices byte is always set
    {5, 0x36A, 0x372, kFfs},
    {4, 0x369, 0x369, "00 00 00 FF FF FF"},
    {4, 0x36A, 0x36B, kZeros},
    {4, 0x36C, 0x36C, "00 00 00 FF FF FF"},
    {4, 0x36D, 0x36D, "00 00 FF FF FF FF"},
    {4, 0x36E, 0x370, kZeros},
    {4, 0x371, 0x371, "00 00 FF FF FF FF"},
    {4, 0x372, 0x372, kZeros},
};

TEST(Rv2Messages, EveryRecordTheControllerHoldsHasItsHeaderAndInitialData)
{
    CFlowControl flow;
    std::set<std::pair<int, int>> expected;
    for (const Expected& e : kExpected) {
        // Ranges are inclusive, so {6, 0x309, 0x30C} covers four records.
        for (int id = e.first; id <= e.last; ++id) {
            SCOPED_TRACE(testing::Message() << "class " << e.cls << " id 0x" << std::hex << id);
            expected.insert({e.cls, id});
            const RV2Message record = flow.GetRv2Record(e.cls, id);
            // Byte 0 holds the class in its high nibble and identifier bits 8–11 in its low; byte
            // 1 is the identifier's low byte: class 6, 0x308 gives 0x63 0x08.
            const uint8_t header[] = {static_cast<uint8_t>(e.cls << 4 | id >> 8), static_cast<uint8_t>(id)};
            EXPECT_EQ(Hex(record.Bytes(), 2), Hex(header, 2));
            EXPECT_EQ(Hex(record.Bytes() + 2, 6), e.data);
        }
    }
    // Nothing in the set that the list above does not name, and nothing twice.
    std::set<std::pair<int, int>> held;
    // insert's second is false for a pair already present, so a definition listed twice is
    // reported.
    for (const RV2MessageDef& def : RV2Message::MessageSet())
        EXPECT_TRUE(held.insert({def.cls, def.id}).second) << "twice: " << def.cls << "/" << def.id;
    // Set equality fails on a definition the list does not name and on a listed record the set
    // lacks.
    EXPECT_EQ(held, expected);
}

TEST(Rv2Messages, HeadersCarryClassAndIdentifierBigEndian)
{
    const struct {
        int cls;
        int id;
        const char* bytes;
    } cases[] = {
        {6, 0x308, "63 08"},
        {5, 0x36A, "53 6A"},
        {7, 0x316, "73 16"},
    };
    for (const auto& c : cases) {
        // Empty data: only the header and its accessors are checked.
        const RV2Message m(RV2MessageDef{static_cast<uint16_t>(c.id), static_cast<uint8_t>(c.cls), {}});
        EXPECT_EQ(Hex(m.Bytes(), 2), c.bytes);
        EXPECT_EQ(m.Class(), c.cls);
        EXPECT_EQ(m.Id(), c.id);
    }
    RV2Message cleared(RV2MessageDef{0x320, 4, {1, 2, 3, 4, 5, 6}});
    // Clear zeroes the header too and sets all six data bytes to FF, whatever they held.
    cleared.Clear();
    EXPECT_EQ(Hex(cleared.Bytes(), 8), "00 00 FF FF FF FF FF FF");
}

TEST(Rv2Messages, FieldsAreBigEndianAndStayInsideTheMessage)
{
    RV2Message m = CFlowControl().GetRv2Record(6, 0x34C);
    // 1250 is 0x04E2, stored high byte first.
    m.SetU16(2, static_cast<uint16_t>(12.5 * 100));  // a speed of 12.5 m/s
    EXPECT_EQ(Hex(m.Bytes() + 2, 2), "04 E2");
    // Overwrites bytes 2–5, speed included.
    m.SetU32(2, 0x01020304);
    EXPECT_EQ(Hex(m.Bytes() + 2, 4), "01 02 03 04");
    EXPECT_EQ(m.U32(2), 0x01020304u);
    // -1500 is 0xFA24 in two's complement across bytes 4–5, so U8(5) reads its low byte, 0x24.
    m.SetS16(4, -1500);  // a trim of -1.5 %
    EXPECT_EQ(Hex(m.Bytes() + 4, 2), "FA 24");
    EXPECT_EQ(m.S16(4), -1500);
    EXPECT_EQ(m.U8(5), 0x24);
    // A field that would reach past the eighth byte is neither written nor read.
    const RV2Message before = m;
    m.SetU16(7, 0xBEEF);
    m.SetU32(5, 0xDEADBEEF);
    m.SetU8(8, 1);
    EXPECT_EQ(m, before);
    // Reads that would reach past return 0.
    EXPECT_EQ(m.U16(7), 0);
    EXPECT_EQ(m.U32(6), 0u);
}

TEST(Rv2Messages, MachineStatesAboveFourteenAreUndefined)
{
    const struct {
        uint8_t value;
        int state;
        const char* name;
    } cases[] = {
        {0, 0, "INIT"},          {1, 1, "SELFTEST"},       {2, 2, "ERR_SELFTEST"},    {3, 3, "CONFIG_LIQ"},
        {4, 4, "CONFIG_DRY"},    {5, 5, "LIQ_PRIMARY"},    {6, 6, "LIQ_DUAL"},        {7, 7, "LIQ_HOPPER"},
        {8, 8, "DRY_GATE"},      {9, 9, "BYPASS"},         {10, 10, "BYPASS_RECOVER"}, {11, 11, "VALVE_TEST"},
        {12, 12, "LIQ_SENS_FAIL"}, {13, 13, "DRY_NOT_ARMED"}, {14, 14, "DRY_SECUR_OVR"}, {15, 15, "MODE_UNDEFINED"},
        {16, 15, "MODE_UNDEFINED"}, {200, 15, "MODE_UNDEFINED"}, {255, 15, "MODE_UNDEFINED"},
    };
    // Values 0–14 map to themselves and every value from 15 up maps to 15.
    for (const auto& c : cases) {
        EXPECT_EQ(RV2Message::MachineState(c.value), c.state) << int(c.value);
        EXPECT_STREQ(RV2Message::MachineStateName(RV2Message::MachineState(c.value)), c.name) << int(c.value);
    }
    // A negative state is named as undefined too.
    EXPECT_STREQ(RV2Message::MachineStateName(-1), "MODE_UNDEFINED");
}

}  // namespace
