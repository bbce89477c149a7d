// The requests the library makes of a module, seen on the simulated bus: the command table by
// product id, the six bytes of each command, the texts from string descriptors, and failed
// requests.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/WbxDllX86/RelayBoards.h"

namespace {

using namespace relayboards;

// One command-table case: a lone module, a call and the result, last status and commands it must
// bring about.
struct DeviceCase {
    const char* name;
    SimulatedModule module;  // its serial is "S"
    // Wraps each library call as an int64_t; calls with no result return 0.
    std::function<int64_t(RelayLibrary&)> call;
    int64_t result;
    int16_t status;
    // Every command the module received, the init command at open included.
    std::vector<Command> commands;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const DeviceCase& c, std::ostream* os)
{
    *os << c.name;
}

// Eight relays and state 0 unless a case says otherwise.
SimulatedModule Product(uint16_t product, uint8_t relays = 8, uint32_t state = 0)
{
    return Board(u"S", relays, state, product);
}

// A board of the product whose device descriptor cannot be read; it answers the default row's
// commands, as every board's firmware might.
SimulatedModule WithoutProductId(uint16_t product, uint8_t relays, uint32_t state = 0)
{
    // Built with the default row's replies; then the product id is set and the device descriptor
    // read made to fail.
    SimulatedModule m = Board(u"S", relays, state, kUnlistedProduct);
    m.productId = product;
    m.deviceDescriptorFails = true;
    return m;
}

int64_t MaxRelays(RelayLibrary& l)
{
    return l.kqRelayMaxRelays("S");
}

int64_t BitPattern(RelayLibrary& l)
{
    return l.kqRelayBitPattern("S");
}

// Each command is 6 bytes: 8, the command byte, then four bytes of relay bits, least significant
// first. Relay 3 is bit 2 (0x04), relay 32 is 0x80 in the last byte, and 0x105 becomes 05 01 00
// 00. Products 0x1281 and 0x1283 get no init command, so their lists start with the call's own
// command. In the C6 case the state 0x3 reads back as 1.
const DeviceCase kCases[] = {
    {"Product1281HasOneRelayAndGetsNoInit", Product(0x1281), MaxRelays, 1, 1, {}},
    {"Product1283HasOneRelayAndGetsNoInit", Product(0x1283), MaxRelays, 1, 1, {}},
    {"Product8229CountsFromReplyByte1", Product(0x8229, 6), MaxRelays, 6, 1, {{8, 0x03, 0, 0, 0, 0}}},
    {"Product1200CountsFromReplyByte0", Product(0x1200, 4), MaxRelays, 4, 1, {{8, 0x03, 0, 0, 0, 0}}},
    {"AnUnlistedProductCountsFromReplyByte0", Product(kUnlistedProduct, 5), MaxRelays, 5, 1,
     {{8, 0xB2, 0, 0, 0, 0}}},
    {"AnUnlistedProductReadsTheStateWithB7", Product(kUnlistedProduct, 8, 0x5A), BitPattern, 0x5A, 1,
     {{8, 0xB2, 0, 0, 0, 0}, {8, 0xB7, 0, 0, 0, 0}}},
    {"Product1283ReadsTheStateWithC6", Product(0x1283, 1, 0x3), BitPattern, 1, 1, {{8, 0xC6, 0, 0, 0, 0}}},
    {"AFailedProductIdTakesTheDefaultRow", WithoutProductId(0x1281, 3), MaxRelays, 3, 1,
     {{8, 0xB2, 0, 0, 0, 0}}},
    {"AFailedProductIdReadsTheStateWithB7", WithoutProductId(0x1281, 3, 0x7), BitPattern, 0x7, 1,
     {{8, 0xB2, 0, 0, 0, 0}, {8, 0xB7, 0, 0, 0, 0}}},
    {"Relay3OnSendsItsBit", Product(kUnlistedProduct),
     [](RelayLibrary& l) { l.kqRelaySetRelayState("S", 3, 1); return 0; }, 0, 1,
     {{8, 0xB2, 0, 0, 0, 0}, {8, 0xB8, 0x04, 0, 0, 0}}},
    {"Relay3OffSendsItsBit", Product(kUnlistedProduct),
     [](RelayLibrary& l) { l.kqRelaySetRelayState("S", 3, 0); return 0; }, 0, 1,
     {{8, 0xB2, 0, 0, 0, 0}, {8, 0xB9, 0x04, 0, 0, 0}}},
    {"Relay3OnOfProduct1200SendsItsBit", Product(0x1200),
     [](RelayLibrary& l) { l.kqRelaySetRelayState("S", 3, 1); return 0; }, 0, 1,
     {{8, 0x03, 0, 0, 0, 0}, {8, 0x06, 0x04, 0, 0, 0}}},
    {"AnyNonZeroOnSwitchesOn", Product(kUnlistedProduct),
     [](RelayLibrary& l) { l.kqRelaySetRelayState("S", 1, 0x80); return 0; }, 0, 1,
     {{8, 0xB2, 0, 0, 0, 0}, {8, 0xB8, 0x01, 0, 0, 0}}},
    {"Relay32SendsTheTopBit", Product(kUnlistedProduct, 32),
     [](RelayLibrary& l) { l.kqRelaySetRelayState("S", 32, 1); return 0; }, 0, 1,
     {{8, 0xB2, 0, 0, 0, 0}, {8, 0xB8, 0, 0, 0, 0x80}}},
    {"Relays1And3And9PatternIsSentWhole", Product(kUnlistedProduct),
     [](RelayLibrary& l) { l.kqRelaySetBitPattern("S", 0x105); return 0; }, 0, 1,
     {{8, 0xB2, 0, 0, 0, 0}, {8, 0xB5, 0x05, 0x01, 0, 0}}},
    // Not masked to the single relay the product has.
    {"Relays1And3And9PatternOfProduct1283", Product(0x1283),
     [](RelayLibrary& l) { l.kqRelaySetBitPattern("S", 0x105); return 0; }, 0, 1, {{8, 0xC2, 0x05, 0x01, 0, 0}}},
    {"APatternTakesAll32Bits", Product(0x1281),
     [](RelayLibrary& l) { l.kqRelaySetBitPattern("S", 0xA1B2C3D4); return 0; }, 0, 1,
     {{8, 0x02, 0xD4, 0xC3, 0xB2, 0xA1}}},
    {"FlashLedSendsValue0", Product(0x8229),
     [](RelayLibrary& l) { l.kqRelayFlashLed("S"); return 0; }, 0, 1,
     {{8, 0x03, 0, 0, 0, 0}, {8, 0x01, 0, 0, 0, 0}}},
};

class RelayDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(RelayDevice, ModuleGetsItsCommands)
{
    const DeviceCase& c = GetParam();
    // Each case gets its own bus and library, so CommandsSince(0) holds only this case's commands.
    LoadedOverBus setup({c.module});
    ASSERT_NE(setup.library->Handle(), nullptr);
    EXPECT_EQ(c.call(*setup.library), c.result);
    EXPECT_EQ(setup.library->kqRelayLastStatus(), c.status);
    EXPECT_EQ(setup.bus.CommandsSince(0), c.commands);
}

// Test names come from the case names, so each must be unique and usable as an identifier.
INSTANTIATE_TEST_SUITE_P(CommandTable, RelayDevice, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

std::vector<uint8_t> Utf16Descriptor(const std::u16string& text)
{
    return SimulatedModule::StringDescriptor(text);
}

TEST(RelayDeviceTexts, StringDescriptorsBecomeTheModuleTexts)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> nameDescriptor;  // string 4 as the module sends it
        std::string name;
        int16_t status;  // of a product without an init command, whose last request is the name
    };
    const std::u16string thirtyTwo = u"0123456789ABCDEFGHIJKLMNOPQRSTUV";
    // A string descriptor is a length byte, type 3, then UTF-16 little-endian. For example, {8, 3,
    // 'A', 0, 'B', 0, 'C', 0, 'D', 0} gives "ABC" because its length is 8. {40, 3, ...} with 4
    // bytes arrived gives "AB". The odd byte of {7, ...} is dropped. In code page 1252, ü is 0xFC
    // and € is 0x80, and Ω has no byte, so it becomes '#'.
    const Case cases[] = {
        {"plain", Utf16Descriptor(u"Relay board"), "Relay board", 1},
        {"32 characters without a zero are taken whole", Utf16Descriptor(thirtyTwo),
         "0123456789ABCDEFGHIJKLMNOPQRSTUV", 1},
        {"a longer text ends at 32 bytes", Utf16Descriptor(thirtyTwo + u"WXYZ"), "0123456789ABCDEFGHIJKLMNOPQRSTUV", 1},
        {"the text ends at its first zero", Utf16Descriptor(std::u16string(u"Pump\0Boom", 9)), "Pump", 1},
        {"code page 1252, '#' for what it lacks", Utf16Descriptor(u"Relais f\u00FCr \u20AC \u03A9"),
         "Relais f\xFCr \x80 #", 1},
        {"the descriptor's own length ends it", {8, 3, 'A', 0, 'B', 0, 'C', 0, 'D', 0}, "ABC", 1},
        {"a descriptor cut short gives what arrived", {40, 3, 'A', 0, 'B', 0}, "AB", 1},
        {"an odd last byte is dropped", {7, 3, 'A', 0, 'B', 0, 'C'}, "AB", 1},
        {"the empty text", {2, 3}, "", 1},
        {"another descriptor type fails", {8, 2, 'A', 0, 'B', 0, 'C', 0}, "", -30},
        {"a length below the header fails", {1, 3}, "", -30},
        {"a stalled request fails", {}, "", -30},
    };
    for (const Case& c : cases) {
        SimulatedModule module = Product(0x1281);
        // With string 4 gone, the name request stalls.
        if (c.nameDescriptor.empty())
            module.strings.erase(4);
        else
            module.strings[4] = c.nameDescriptor;
        LoadedOverBus setup({module});
        char buffer[40];
        // The '~' fill shows any byte the library leaves unwritten or unterminated.
        std::fill(std::begin(buffer), std::end(buffer), '~');
        setup.library->kqRelayModuleName("S", buffer, 39);
        EXPECT_EQ(std::string(buffer), c.name) << c.what;
        EXPECT_EQ(setup.library->kqRelayLastStatus(), c.status) << c.what;
    }
}

TEST(RelayDeviceTexts, TextsAreAskedInTheModulesFirstLanguage)
{
    struct Case {
        const char* what;
        uint16_t language;
        std::vector<uint8_t> languages;  // string 0; empty: the module's own language alone
        std::string serial;
    };
    // String 0 lists language ids low byte first, so {6, 3, 0x0C, 0x04, 0x09, 0x04} offers 0x040C,
    // then 0x0409, and the first is used. With an empty list the library asks in 0x0409, which a
    // module speaking only 0x0407 does not answer.
    const Case cases[] = {
        {"German module", 0x0407, {}, "S"},
        {"first of two", 0x040C, {6, 3, 0x0C, 0x04, 0x09, 0x04}, "S"},
        {"no language listed: English (US)", 0x0409, {2, 3}, "S"},
        {"no language listed and another spoken: none", 0x0407, {2, 3}, ""},
    };
    for (const Case& c : cases) {
        SimulatedModule module = Product(0x1281);
        module.language = c.language;
        if (!c.languages.empty())
            module.strings[0] = c.languages;
        LoadedOverBus setup({module});
        char serial[16] = "~";
        setup.library->kqRelaySerialNumber(1, serial, 15);
        EXPECT_EQ(std::string(serial), c.serial) << c.what;
    }
}

TEST(RelayDeviceTexts, DriverVersionIsTheBusVersionCutTo16)
{
    LoadedOverBus setup({Product(0x1281)});
    // 21 characters, of which the first 16 are kept.
    setup.bus.versionText = "Simulated USB bus 2.1";
    char buffer[40] = "~";
    setup.library->kqRelayDriverVersion("S", buffer, 39);
    EXPECT_STREQ(buffer, "Simulated USB bu");
    EXPECT_EQ(setup.library->kqRelayLastStatus(), 1);
}

TEST(RelayDeviceFailures, AFailedRequestGivesMinus30AndKeepsTheModuleOpen)
{
    LoadedOverBus setup({Product(kUnlistedProduct, 8, 0x3)});
    RelayLibrary& library = *setup.library;
    EXPECT_EQ(library.kqRelayMaxRelays("S"), 8);
    // From here on, the open module's requests fail.
    setup.bus.modules[0].commandsFail = true;

    library.kqRelayFlashLed("S");
    EXPECT_EQ(library.kqRelayLastStatus(), -30);
    EXPECT_EQ(setup.bus.OpenLinks(), 1);
    library.kqRelaySetRelayState("S", 2, 1);
    EXPECT_EQ(library.kqRelayLastStatus(), -30);
    // Both failures left the module open, so it was opened only once.
    EXPECT_EQ(setup.bus.opens, 1) << "the open module was closed by a failed request";

    setup.bus.modules[0].commandsFail = false;
    // Once requests work again, the same open module answers with status 1.
    EXPECT_EQ(library.kqRelayBitPattern("S"), 0x3u);
    EXPECT_EQ(library.kqRelayLastStatus(), 1);
    EXPECT_EQ(setup.bus.opens, 1);
}

// A failed exchange has no reply: what an earlier command brought back, perhaps from another
// module, is not this one's relay count or relay state.
TEST(RelayDeviceFailures, AFailedCommandReadsNoEarlierReply)
{
    SimulatedModule silent = Board(u"T", 2);
    silent.commandsFail = true;
    LoadedOverBus setup(InARow({Product(kUnlistedProduct, 8, 0xFF), silent}));
    RelayLibrary& library = *setup.library;

    EXPECT_EQ(library.kqRelayBitPattern("S"), 0xFFu);
    // T's init command fails, so its count is 0, not S's earlier reply.
    EXPECT_EQ(library.kqRelayMaxRelays("T"), 0);
    EXPECT_EQ(library.kqRelayLastStatus(), -30);

    EXPECT_EQ(library.kqRelayBitPattern("S"), 0xFFu);
    setup.bus.modules[0].commandsFail = true;
    // S's reply of 0xFF is not reused once its own request fails.
    EXPECT_EQ(library.kqRelayBitPattern("S"), 0u);
    EXPECT_EQ(library.kqRelayLastStatus(), -30);
    // A failed read also reports the relay as off.
    EXPECT_EQ(library.kqRelayIsRelayOn("S", 1), 0);
}

TEST(RelayDeviceFailures, AModuleWhoseDescriptorsAllFailOpensWithEmptyTexts)
{
    SimulatedModule module = Product(0x1200, 4);
    module.descriptorsFail = true;
    LoadedOverBus setup({module});
    RelayLibrary& library = *setup.library;

    // Its serial cannot be read, so only the empty serial reaches it.
    EXPECT_EQ(library.kqRelayMaxRelays("S"), 0);
    EXPECT_EQ(library.kqRelayLastStatus(), -10);
    char buffer[16] = "~";
    library.kqRelayModuleName("", buffer, 15);
    EXPECT_STREQ(buffer, "");
    // Its product id unread, it was sent the default row's init command.
    EXPECT_EQ(setup.bus.CommandsSince(setup.bus.commands.size() - 1), (std::vector<Command>{{8, 0xB2, 0, 0, 0, 0}}));
    EXPECT_EQ(setup.bus.OpenLinks(), 1);
}

}  // namespace
