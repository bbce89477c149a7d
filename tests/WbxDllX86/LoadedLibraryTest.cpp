// The built library as a program loads it: its export surface, what loading and unloading do,
// and the bus it uses when no bus module is named.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "tests/WbxDllX86/RelayBoards.h"

namespace {

using namespace relayboards;

// The symbols a loaded object defines and exports, read from its dynamic symbol table.
std::set<std::string> ExportedSymbols(void* handle)
{
    std::set<std::string> names;
    link_map* map = nullptr;
    // Without the link map, the empty set comes back and fails the export comparison.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return names;
    // The loader has relocated some entries of the dynamic section and not others.
    const auto address = [base = map->l_addr](ElfW(Addr) p) { return p < base ? p + base : p; };
    const ElfW(Sym)* symbols = nullptr;
    const char* strings = nullptr;
    const uint32_t* gnuHash = nullptr;
    const uint32_t* hash = nullptr;
    // Walks the dynamic section up to DT_NULL, keeping the symbol, string and both hash tables.
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_SYMTAB)
            symbols = reinterpret_cast<const ElfW(Sym)*>(address(d->d_un.d_ptr));
        else if (d->d_tag == DT_STRTAB)
            strings = reinterpret_cast<const char*>(address(d->d_un.d_ptr));
        else if (d->d_tag == DT_GNU_HASH)
            gnuHash = reinterpret_cast<const uint32_t*>(address(d->d_un.d_ptr));
        else if (d->d_tag == DT_HASH)
            hash = reinterpret_cast<const uint32_t*>(address(d->d_un.d_ptr));
    }
    if (!symbols || !strings)
        return names;
    // The number of symbols: from the hash table's chain count, or past the GNU hash table's
    // last chain.
    size_t count = 0;
    if (hash) {
        // The second word of a DT_HASH table is its chain count, which equals the number of symbol
        // table entries.
        count = hash[1];
    } else if (gnuHash) {
        const uint32_t buckets = gnuHash[0];
        const uint32_t first = gnuHash[1];
        const uint32_t bloomWords = gnuHash[2];
        // GNU hash layout: bucket count, first hashed symbol, bloom word count, bloom shift, then
        // bloom words of address size, then buckets, then chains indexed from `first`.
        const uint32_t* bucket = gnuHash + 4 + bloomWords * (sizeof(ElfW(Addr)) / sizeof(uint32_t));
        const uint32_t* chain = bucket + buckets;
        uint32_t last = 0;
        for (uint32_t i = 0; i < buckets; ++i)
            last = std::max(last, bucket[i]);
        // Empty buckets mean only the unhashed symbols below `first` exist.
        if (last < first) {
            count = first;
        } else {
            // A chain ends at an entry with its low bit set. With first = 3 and a top bucket of 7,
            // if chain[4] is even and chain[5] is odd, the count is 9.
            while ((chain[last - first] & 1) == 0)
                ++last;
            count = last + 1;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const ElfW(Sym)& s = symbols[i];
        const int binding = ELF64_ST_BIND(s.st_info);
        // Counts only defined global or weak symbols of default visibility; imports and
        // non-default visibility are left out.
        if (s.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK) &&
            ELF64_ST_VISIBILITY(s.st_other) == STV_DEFAULT)
            names.insert(strings + s.st_name);
    }
    return names;
}

TEST(LoadedLibrary, ExportsTheThirteenFunctionsAndNothingElse)
{
    SimulatedUsbBus bus;
    // The bus goes in before the library loads, so the library finds it at load.
    bus.Install();
    RelayLibrary library(RelayLibrary::SimulatedBusPath());
    ASSERT_NE(library.Handle(), nullptr);
    const std::set<std::string> expected = {
        "kqRelayNumberOfModules", "kqRelaySerialNumber",  "kqRelayDllVersion",      "kqRelayDriverVersion",
        "kqRelayFirmwareVersion", "kqRelayModuleName",    "kqRelayMaxRelays",       "kqRelayFlashLed",
        "kqRelaySetBitPattern",   "kqRelayBitPattern",    "kqRelayIsRelayOn",       "kqRelaySetRelayState",
        "kqRelayLastStatus",
    };
    // Set equality fails on an extra export as well as on a missing one.
    EXPECT_EQ(ExportedSymbols(library.Handle()), expected);
}

TEST(LoadedLibrary, LoadingTouchesNoDevice)
{
    SimulatedUsbBus bus({Board(u"A", 2)});
    bus.Install();
    RelayLibrary library(RelayLibrary::SimulatedBusPath());
    ASSERT_NE(library.Handle(), nullptr);
    // Zero is the status before any call.
    EXPECT_EQ(library.kqRelayLastStatus(), 0);
    EXPECT_EQ(bus.busesMade, 0);
    EXPECT_EQ(bus.listings, 0);
    EXPECT_EQ(bus.opens, 0);

    // Nor does unloading a library that never reached one.
    EXPECT_TRUE(library.Unload());
    EXPECT_EQ(bus.busesMade, 0);
}

TEST(LoadedLibrary, UnloadingWithAModuleOpenClosesItAndDropsTheBus)
{
    SimulatedUsbBus bus(InARow({Board(u"A", 2), Board(u"B", 2)}));
    bus.Install();
    RelayLibrary library(RelayLibrary::SimulatedBusPath());
    ASSERT_NE(library.Handle(), nullptr);
    EXPECT_EQ(library.kqRelayMaxRelays("B"), 2);
    // Asking about B opens a link to it; A is never opened.
    ASSERT_EQ(bus.OpenLinks(), 1);

    EXPECT_TRUE(library.Unload());
    EXPECT_EQ(bus.OpenLinks(), 0);
    EXPECT_EQ(bus.busesMade, 1);
    EXPECT_EQ(bus.busesDeleted, 1);
    // The count stays as the MaxRelays query left it, so a command sent during unload would raise
    // it.
    EXPECT_EQ(bus.commands.size(), 2u) << "unloading sent a command";
}

TEST(LoadedLibrary, EachLoadStartsWithStatusZeroAndNoModule)
{
    SimulatedUsbBus bus({Board(u"A", 2)});
    bus.Install();
    {
        RelayLibrary first(RelayLibrary::SimulatedBusPath());
        // An unknown serial sets -10; opening A afterwards leaves a module open when `first` goes.
        first.kqRelayMaxRelays("nobody");
        EXPECT_EQ(first.kqRelayLastStatus(), -10);
        first.kqRelayMaxRelays("A");
    }
    RelayLibrary second(RelayLibrary::SimulatedBusPath());
    // A new load starts clean: status 0, no link left over, and A must be opened afresh.
    EXPECT_EQ(second.kqRelayLastStatus(), 0);
    EXPECT_EQ(bus.OpenLinks(), 0);
    const int opens = bus.opens;
    EXPECT_EQ(second.kqRelayMaxRelays("A"), 2);
    EXPECT_EQ(bus.opens, opens + 1) << "the new library found a module open";
}

// This machine has no usbfs and no relay vendor's udev rule: libusb finds no module, and every
// call ends as it does with none present.
TEST(LoadedLibrary, WithoutABusModuleLibusbFindsNoModuleHere)
{
    // A null bus module makes the library use libusb.
    RelayLibrary library(nullptr);
    ASSERT_NE(library.Handle(), nullptr);
    EXPECT_EQ(library.kqRelayNumberOfModules(), 0);
    EXPECT_EQ(library.kqRelayLastStatus(), 1);
    char buffer[20] = "untouched";
    // With no module, DriverVersion leaves the buffer as it was, while SerialNumber writes the
    // empty text and sets -10.
    library.kqRelayDriverVersion("", buffer, 19);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(library.kqRelayLastStatus(), 1);
    library.kqRelaySerialNumber(1, buffer, 19);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(library.kqRelayLastStatus(), -10);
}

TEST(LoadedLibrary, ABusModuleThatDoesNotLoadGivesNoModules)
{
    // Both a missing path and the relay library itself, which is no bus module, leave the library
    // loaded with no modules.
    for (const char* module : {"/nonexistent/libbus.so", RelayLibrary::Path()}) {
        RelayLibrary library(module);
        ASSERT_NE(library.Handle(), nullptr);
        EXPECT_EQ(library.kqRelayNumberOfModules(), 0) << module;
        EXPECT_EQ(library.kqRelayMaxRelays(""), 0) << module;
        EXPECT_EQ(library.kqRelayLastStatus(), 1) << module;
    }
}

}  // namespace
