/*
 * Turns a second-generation controller message into one readable line. A table maps each command
 * and request identifier to a name and, where shown, a function that formats its data fields in
 * their units. Commands and requests show that name and those fields. Replies are named by their
 * own identifier, and acknowledgements by the identifier they answer; both show raw hex data. Any
 * other class, and any identifier missing from the table, falls back to hex.
 */
#include "tests/peers/Rv2MessageText.h"

#include <string>

#include "platform/kernel/Format.h"

namespace peers {

namespace {

using Fields = std::string (*)(const RV2Message&);

// What the program sends: the commands' and requests' fields in their units. Replies and
// acknowledgements are named after the message they answer.
struct MessageRow {
    int id;
    const char* name;
    // The function gets the whole message and reads fields by byte offset. Returning an empty
    // string also suppresses the colon.
    Fields fields;  // null: no fields worth showing
};

const char* ModeName(unsigned mode)
{
    switch (mode) {
    case 0: return "liquid";
    case 1: return "dual";
    case 2: return "dry";
    default: return "mode unknown";
    }
}

std::string Gains(const RV2Message& m)
{
    return plat::Format("P %u, G %u, tolerance %u", m.U16(2), m.U16(4), m.U16(6));
}

std::string RequestedChannel(const RV2Message& m)
{
    // Requests carry a channel in byte 2. Commands under the same identifier get no fields, so
    // they print only the name.
    return m.Class() == RV2Message::kRequest ? plat::Format("channel %u", m.U8(2)) : std::string();
}

// Commands and requests share one row per identifier, so each identifier appears once. Scaled
// fields divide a raw integer. For example, a target rate of 5000 in U16(2) prints "50.00 /ha",
// and a calibration of 12345 in U32(2) prints "12.345".
constexpr MessageRow kRows[] = {
    {0x300, "meter calibration",
     [](const RV2Message& m) { return plat::Format("%.3f, channel %u", m.U32(2) / 1000.0, m.U8(6)); }},
    {0x301, "TAD", [](const RV2Message& m) { return plat::Format("%u, channel %u", m.U8(2), m.U8(3)); }},
    {0x302, "device message", nullptr},
    {0x303, "boom extent",
     [](const RV2Message& m) { return plat::Format("left %.2f m, right %.2f m", m.U16(2) / 100.0, m.U16(4) / 100.0); }},
    {0x304, "switch", [](const RV2Message& m) { return plat::Format("%u", m.U8(2)); }},
    {0x305, "trim", [](const RV2Message& m) { return plat::Format("%.3f %%, channel %u", m.U16(2) / 1000.0, m.U8(4)); }},
    {0x306, "valve command",
     [](const RV2Message& m) {
         return plat::Format("action %u, function %u, value %u, valve %u", m.U8(2), m.U8(3), m.U16(4), m.U8(7));
     }},
    {0x307, "sub-coded command", [](const RV2Message& m) { return plat::Format("sub-code %u", m.U8(2)); }},
    {0x308, "target rate",
     [](const RV2Message& m) { return plat::Format("%.2f /ha, channel %u", m.U16(2) / 100.0, m.U8(6)); }},
    {0x309, "position gains", Gains},
    {0x30A, "flow gains", Gains},
    {0x30B, "second position gains", Gains},
    {0x30C, "second flow gains", Gains},
    {0x31C, "channel value", RequestedChannel},
    {0x31D, "valve position", RequestedChannel},
    {0x31E, "transducer reading", nullptr},
    {0x31F, "device reading", nullptr},
    {0x320, "applied flow and rate", RequestedChannel},
    {0x321, "applied-flow hold", RequestedChannel},
    {0x34C, "speed and mode",
     [](const RV2Message& m) { return plat::Format("%.2f m/s, %s", m.U16(2) / 100.0, ModeName(m.U8(4))); }},
    {0x34D, "width", [](const RV2Message& m) { return plat::Format("%.2f m", m.U32(2) / 100.0); }},
    {0x34E, "start-up pattern", nullptr},
    {0x34F, "clear warnings", nullptr},
    {0x369, "devices",
     [](const RV2Message& m) {
         return m.Class() == RV2Message::kRequest ? plat::Format("fitted 0x%02X", m.U8(2)) : std::string();
     }},
    {0x36A, "status", nullptr},
    {0x36B, "hardware version", nullptr},
    {0x36C, "manufacture date", nullptr},
    {0x36D, "uptime", nullptr},
    {0x36E, "serial number", nullptr},
    {0x36F, "firmware version", nullptr},
    {0x370, "communication status", nullptr},
    {0x371, "latest warning", nullptr},
    {0x372, "applied trim", nullptr},
};

const MessageRow* RowOf(int id)
{
    // Linear search; the first row with a matching identifier wins. Null when the identifier is
    // not listed.
    for (const MessageRow& row : kRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

std::string DataHex(const RV2Message& m)
{
    std::string hex;
    // Covers the data bytes from kDataOffset up to kSize. A space goes before every byte but the
    // first, e.g. "19 01 18 00".
    for (size_t i = RV2Message::kDataOffset; i < RV2Message::kSize; ++i)
        hex += plat::Format(i == RV2Message::kDataOffset ? "%02X" : " %02X", m.U8(i));
    return hex;
}

}  // namespace

std::string DescribeRv2Message(const RV2Message& m)
{
    const int cls = m.Class();
    const int id = m.Id();
    switch (cls) {
    case RV2Message::kCommand:
    case RV2Message::kRequest: {
        const MessageRow* row = RowOf(id);
        // The identifier is printed as at least three hex digits, so 0x308 gives "command 308 ".
        const std::string what = plat::Format("%s %03X ", cls == RV2Message::kCommand ? "command" : "request", id);
        if (!row)
            return what + "(held only): " + DataHex(m);
        const std::string fields = row->fields ? row->fields(m) : std::string();
        // With no fields the line ends at the name, e.g. "command 34E start-up pattern".
        return what + row->name + (fields.empty() ? std::string() : ": " + fields);
    }
    case RV2Message::kReply: {
        const MessageRow* row = RowOf(id);
        return plat::Format("reply %03X %s: ", id, row ? row->name : "(held only)") + DataHex(m);
    }
    case RV2Message::kAcknowledgement: {
        // Subtracting kAckOffset recovers the command's identifier, so the acknowledgement is
        // named after the command it answers.
        const MessageRow* row = RowOf(id - RV2Message::kAckOffset);
        return plat::Format("acknowledgement %03X of %s: ", id, row ? row->name : "(held only)") + DataHex(m);
    }
    default:
        // Classes outside the four known ones print their number, so unexpected traffic stays
        // visible.
        return plat::Format("class %d %03X: ", cls, id) + DataHex(m);
    }
}

}  // namespace peers
