// The exported functions of the built library over simulated boards: selection by serial and
// by module number, argument checks and the status each call leaves.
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

// Every expected buffer is this long. Written pads to it, so an expected text may hold at most 23
// characters before its zero byte; the calls here pass lengths of 4 to 20.
constexpr size_t kBufferSize = 24;

// A caller's buffer that the library has not written.
std::string Untouched()
{
    // '~' marks a byte the library has not written. The test fills its real buffer the same way,
    // so a call that writes nothing compares equal to this.
    return std::string(kBufferSize, '~');
}

// A buffer holding the text and its zero byte, untouched after them.
std::string Written(const std::string& text)
{
    // Written("B2") is 'B', '2', a zero byte and 21 '~', so the expectation fails if the library
    // leaves out the terminator or writes past it; Written("") is a lone zero byte followed by 23
    // '~'.
    std::string b = text + '\0';
    return b + std::string(kBufferSize - b.size(), '~');
}

// One call's effects, compared as a whole by the defaulted ==. The designated initializers in
// kCases leave every unnamed field at these defaults, so a row that omits opens or commands
// asserts that there were none.
struct Observed {
    // Wide enough for both the uint8_t and the uint32_t results; rows whose call returns void have
    // their lambda return 0.
    int64_t result = 0;   // what the last call returned (0 for none)
    int16_t status = 0;   // the last status after it
    std::string buffer = Untouched();
    // opens and commands count only what the observed call did, as differences taken around it.
    // openAfter is the absolute number of open links, so it includes a link that a `before` call
    // left open.
    int opens = 0;        // devices it opened
    int openAfter = 0;    // devices open after it
    size_t commands = 0;  // commands it sent
    bool operator==(const Observed&) const = default;
};

// gtest uses this overload to print a failing Observed. Zero bytes in the buffer are shown as a
// backslash and 0, so the written text and its terminator stand out from the '~' padding.
void PrintTo(const Observed& o, std::ostream* os)
{
    std::string shown;
    for (const char c : o.buffer)
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    *os << "{result " << o.result << ", status " << o.status << ", buffer \"" << shown << "\", opens " << o.opens
        << ", open after " << o.openAfter << ", commands " << o.commands << "}";
}

// One row of the parameterised test: the modules on the simulated bus, an optional setup call, and
// the call whose effects are observed.
struct ExportCase {
    const char* name;
    std::vector<SimulatedModule> modules;
    // Calls made before the one observed.
    std::function<void(RelayLibrary&)> before;
    // Receives the test's kBufferSize-byte buffer; its return value is compared with
    // expected.result.
    std::function<int64_t(RelayLibrary&, char* buffer)> call;
    Observed expected;
};

void PrintTo(const ExportCase& c, std::ostream* os)
{
    *os << c.name;
}

// Two modules, A7 then B2 by the rows' counts, which report 8 and 4 relays through
// kqRelayMaxRelays.
std::vector<SimulatedModule> TwoBoards()
{
    return InARow({Board(u"A7", 8, 0x80), Board(u"B2", 4, 0x3)});
}

// Boards M001 to M127 on device numbers 1 to 127.
std::vector<SimulatedModule> FullBus()
{
    std::vector<SimulatedModule> boards;
    for (int i = 1; i <= 127; ++i) {
        // Pads the number to three digits: 7 gives M007, 42 gives M042 and 127 gives M127.
        const std::string serial = "M" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
        // Widens the ASCII serial to UTF-16 one char at a time, which is exact for these
        // characters.
        boards.push_back(Board(std::u16string(serial.begin(), serial.end()), 2));
    }
    return InARow(boards);
}

// Selects a module by serial as a side effect, so rows use it both as the observed call and as a
// `before` call that leaves A7 selected.
int64_t MaxRelays(RelayLibrary& l, const char* serial)
{
    return l.kqRelayMaxRelays(serial);
}

// As the row names tell, status 1 goes with success, -10 with a module that is not found, and -20
// with a refused argument. Rows whose `before` reads A7 start with A7 open, so their counts show
// only what selecting again or elsewhere adds. The unknown-serial rows expect 251 opens, by the
// rule noted for the full bus: the first try opens one device, the second opens two, and each of
// the other 124 tries opens both, so 1 + 2 + 248.
const ExportCase kCases[] = {
    {"StatusIsZeroBeforeAnyCall", TwoBoards(), nullptr,
     [](RelayLibrary& l, char*) { return l.kqRelayLastStatus(); },
     {.result = 0, .status = 0}},
    {"DllVersionAtLength15IsRefusedAndLeavesTheBuffer", {}, nullptr,
     [](RelayLibrary& l, char* b) { l.kqRelayDllVersion(b, 15); return 0; },
     {.status = -20}},
    {"DllVersionAtLength16IsWritten", {}, nullptr,
     [](RelayLibrary& l, char* b) { l.kqRelayDllVersion(b, 16); return 0; },
     {.status = 1, .buffer = Written("Dll V3.00")}},
    {"ModuleNumber0IsRefused", TwoBoards(), nullptr,
     [](RelayLibrary& l, char* b) { l.kqRelaySerialNumber(0, b, 20); return 0; },
     {.status = -20}},
    {"ModuleNumber128IsRefused", TwoBoards(), nullptr,
     [](RelayLibrary& l, char* b) { l.kqRelaySerialNumber(128, b, 20); return 0; },
     {.status = -20}},
    {"ModuleNumberAboveTheCountIsNotFoundAndWritesTheEmptyText", TwoBoards(), nullptr,
     [](RelayLibrary& l, char* b) { l.kqRelaySerialNumber(3, b, 20); return 0; },
     {.status = -10, .buffer = Written(""), .opens = 2}},
    {"ModuleNumberKeepsItsModuleOpen", TwoBoards(), nullptr,
     [](RelayLibrary& l, char* b) { l.kqRelaySerialNumber(2, b, 20); return 0; },
     {.status = 1, .buffer = Written("B2"), .opens = 2, .openAfter = 1, .commands = 1}},
    {"SerialIsCutToTheLength", {Board(u"SN12345", 2)}, nullptr,
     [](RelayLibrary& l, char* b) { l.kqRelaySerialNumber(1, b, 4); return 0; },
     {.status = 1, .buffer = Written("SN12"), .opens = 1, .openAfter = 1, .commands = 1}},
    {"ModuleAtDevice127IsCounted", FullBus(), nullptr,
     [](RelayLibrary& l, char*) { return l.kqRelayNumberOfModules(); },
     {.result = 127, .status = 1, .opens = 127}},
    {"ModuleAtDevice127IsNotSelectedByNumber", FullBus(), nullptr,
     [](RelayLibrary& l, char* b) { l.kqRelaySerialNumber(127, b, 20); return 0; },
     {.status = -10, .buffer = Written(""), .opens = 126}},
    // Every try for the 1st to the 126th module scans from device 1 again.
    {"ModuleAtDevice127IsNotSelectedBySerial", FullBus(), nullptr,
     [](RelayLibrary& l, char*) { return MaxRelays(l, "M127"); },
     {.status = -10, .opens = 126 * 127 / 2, .commands = 126}},
    {"NumberOfModulesLeavesNoModuleOpen", TwoBoards(), [](RelayLibrary& l) { MaxRelays(l, "A7"); },
     [](RelayLibrary& l, char*) { return l.kqRelayNumberOfModules(); },
     {.result = 2, .status = 1, .opens = 2}},
    {"Relay0IsRefusedWithoutACommand", TwoBoards(), nullptr,
     [](RelayLibrary& l, char*) { return l.kqRelayIsRelayOn("A7", 0); },
     {.status = -20, .opens = 1, .openAfter = 1, .commands = 1}},
    {"RelayAboveTheCountIsRefused", TwoBoards(), [](RelayLibrary& l) { MaxRelays(l, "A7"); },
     [](RelayLibrary& l, char*) { return l.kqRelayIsRelayOn("A7", 9); },
     {.status = -20, .openAfter = 1}},
    {"TheRelayCountItselfReadsTheHighestRelay", TwoBoards(), [](RelayLibrary& l) { MaxRelays(l, "A7"); },
     [](RelayLibrary& l, char*) { return l.kqRelayIsRelayOn("A7", 8); },
     {.result = 1, .status = 1, .openAfter = 1, .commands = 1}},
    {"BitPatternOfEightRelaysIsMaskedToThem", {Board(u"A7", 8, 0xFFFFFFFF)}, nullptr,
     [](RelayLibrary& l, char*) { return l.kqRelayBitPattern("A7"); },
     {.result = 0xFF, .status = 1, .opens = 1, .openAfter = 1, .commands = 2}},
    {"BitPatternOfNoRelaysIsMaskedToRelay1", {Board(u"A7", 0, 0xFFFF)}, nullptr,
     [](RelayLibrary& l, char*) { return l.kqRelayBitPattern("A7"); },
     {.result = 1, .status = 1, .opens = 1, .openAfter = 1, .commands = 2}},
    {"BitPatternOf40RelaysKeepsAll32Bits", {Board(u"A7", 40, 0xF000000F)}, nullptr,
     [](RelayLibrary& l, char*) { return l.kqRelayBitPattern("A7"); },
     {.result = 0xF000000F, .status = 1, .opens = 1, .openAfter = 1, .commands = 2}},
    // The relay state is 32 bits wide: a higher relay has no bit to address.
    {"Relay33OfA40RelayModuleIsRefused", {Board(u"A7", 40)}, [](RelayLibrary& l) { MaxRelays(l, "A7"); },
     [](RelayLibrary& l, char*) { l.kqRelaySetRelayState("A7", 33, 1); return 0; },
     {.status = -20, .openAfter = 1}},
    {"Relay32OfA40RelayModuleIsSwitched", {Board(u"A7", 40)}, [](RelayLibrary& l) { MaxRelays(l, "A7"); },
     [](RelayLibrary& l, char*) { l.kqRelaySetRelayState("A7", 32, 1); return 0; },
     {.status = 1, .openAfter = 1, .commands = 1}},
    {"TheSameSerialOpensNothing", TwoBoards(), [](RelayLibrary& l) { MaxRelays(l, "A7"); },
     [](RelayLibrary& l, char*) { return MaxRelays(l, "A7"); },
     {.result = 8, .status = 1, .openAfter = 1}},
    // Device 1 is opened and closed again on the way to the second module.
    {"AnotherSerialClosesAndScans", TwoBoards(), [](RelayLibrary& l) { MaxRelays(l, "A7"); },
     [](RelayLibrary& l, char*) { return MaxRelays(l, "B2"); },
     {.result = 4, .status = 1, .opens = 3, .openAfter = 1, .commands = 2}},
    {"AnUnknownSerialIsNotFoundAndLeavesNoModuleOpen", TwoBoards(), [](RelayLibrary& l) { MaxRelays(l, "A7"); },
     [](RelayLibrary& l, char*) { return MaxRelays(l, "ZZ"); },
     {.status = -10, .opens = 1 + 2 + 124 * 2, .commands = 2}},
    {"AnUnknownSerialLeavesTheBufferUntouched", TwoBoards(), nullptr,
     [](RelayLibrary& l, char* b) { l.kqRelayModuleName("ZZ", b, 20); return 0; },
     {.status = -10, .opens = 251, .commands = 2}},
    {"TheSerialIsCaseSensitive", TwoBoards(), [](RelayLibrary& l) { MaxRelays(l, "A7"); },
     [](RelayLibrary& l, char*) { return MaxRelays(l, "a7"); },
     {.status = -10, .opens = 251, .commands = 2}},
    {"TheEmptySerialScansAfreshEachTime", TwoBoards(), [](RelayLibrary& l) { MaxRelays(l, ""); },
     [](RelayLibrary& l, char*) { return MaxRelays(l, ""); },
     {.result = 8, .status = 1, .opens = 1, .openAfter = 1, .commands = 1}},
    {"ANullSerialIsTheEmptySerial", TwoBoards(), nullptr,
     [](RelayLibrary& l, char*) { return MaxRelays(l, nullptr); },
     {.result = 8, .status = 1, .opens = 1, .openAfter = 1, .commands = 1}},
    {"TheEmptySerialWithNoModuleKeepsSuccess", {}, nullptr,
     [](RelayLibrary& l, char* b) { l.kqRelayFirmwareVersion("", b, 20); return 0; },
     {.status = 1}},
    {"TextsOfTheSelectedModuleAreCopied", TwoBoards(), nullptr,
     [](RelayLibrary& l, char* b) { l.kqRelayFirmwareVersion("B2", b, 20); return 0; },
     {.status = 1, .buffer = Written("FW 1.4"), .opens = 3, .openAfter = 1, .commands = 2}},
    {"ANullBufferIsLeftAlone", TwoBoards(), nullptr,
     [](RelayLibrary& l, char*) { l.kqRelayModuleName("A7", nullptr, 20); return 0; },
     {.status = 1, .opens = 1, .openAfter = 1, .commands = 1}},
};

class RelayExports : public ::testing::TestWithParam<ExportCase> {};

TEST_P(RelayExports, CallGivesItsResultStatusAndRequests)
{
    const ExportCase& c = GetParam();
    // Builds the simulated bus from the row's modules and loads the library over it, so every row
    // starts from a new library state.
    LoadedOverBus setup(c.modules);
    RelayLibrary& library = *setup.library;
    // A failed load leaves every function pointer null, so the test stops here instead of calling
    // through them.
    ASSERT_NE(library.Handle(), nullptr);
    if (c.before)
        c.before(library);
    // Filled with '~' to match Untouched, so any byte the call writes shows in the comparison.
    std::array<char, kBufferSize> buffer;
    buffer.fill('~');
    // Taken after `before`, so the setup call's opens and commands are not counted.
    const int opensBefore = setup.bus.opens;
    const size_t commandsBefore = setup.bus.commands.size();

    Observed seen;
    seen.result = c.call(library, buffer.data());
    seen.status = library.kqRelayLastStatus();
    // All 24 bytes are kept, not just those up to the zero byte, so a write past the text is seen.
    seen.buffer.assign(buffer.data(), buffer.size());
    seen.opens = setup.bus.opens - opensBefore;
    // Absolute, not a difference: a link that the setup call opened and the call kept is counted.
    seen.openAfter = setup.bus.OpenLinks();
    seen.commands = setup.bus.commands.size() - commandsBefore;
    EXPECT_EQ(seen, c.expected);
}

// Each row's name becomes its test's name, so names must be unique and made only of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(EdgeCases, RelayExports, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExportCase>& info) { return info.param.name; });

TEST(RelayExportsOrder, ModuleNumbersFollowBusAndPortOrderAndSkipOtherDevices)
{
    // Gets a vendor id other than the bus's module vendor (a vendorId of 0 would mean the bus's
    // vendor), so it must not receive a module number.
    SimulatedModule keyboard = At(Board(u"KB", 0), 1, {1});
    keyboard.vendorId = 0x046D;
    // The modules are given out of order. The expected numbering, first, second, third, follows
    // the bus numbers and port paths passed to At, not the order of this list.
    LoadedOverBus setup({At(Board(u"third", 2), 2, {1}), At(Board(u"second", 2), 1, {3}), keyboard,
                         At(Board(u"first", 2), 1, {1, 2}), At(Board(u"unopenable", 2), 3, {1})});
    // The last module listed cannot be opened, so the bus view gives back no link and it is not
    // counted either: three of the five devices get numbers.
    setup.bus.modules.back().opens = false;
    RelayLibrary& library = *setup.library;

    EXPECT_EQ(library.kqRelayNumberOfModules(), 3);
    const char* expected[] = {"first", "second", "third"};
    for (uint8_t n = 1; n <= 3; ++n) {
        char serial[16] = {};
        library.kqRelaySerialNumber(n, serial, 15);
        EXPECT_STREQ(serial, expected[n - 1]) << "module " << int(n);
        EXPECT_EQ(library.kqRelayLastStatus(), 1);
    }
    // Starts non-empty, so the empty text written for a missing module is visible.
    char serial[16] = "~";
    library.kqRelaySerialNumber(4, serial, 15);
    EXPECT_STREQ(serial, "");
    EXPECT_EQ(library.kqRelayLastStatus(), -10);
}

}  // namespace
