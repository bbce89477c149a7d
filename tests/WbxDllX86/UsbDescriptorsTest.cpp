// Descriptor bytes as a device may send them, the vendor id of the installation's udev rule,
// and the libusb bus on a machine without USB.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "WbxDllX86/LibusbRelayBus.h"
#include "WbxDllX86/RelayVendorRule.h"
#include "WbxDllX86/UsbDescriptors.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempDrive.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds an 18-byte device descriptor whose product id is stored low byte first at offsets 10 and
// 11, so 0x1283 gives 0x83 then 0x12. The other bytes are fixed.
Bytes DeviceDescriptor(uint16_t product)
{
    return {18, 1, 0x00, 0x02, 0xFF, 0, 0, 64, 0x2B, 0x1A, static_cast<uint8_t>(product),
            static_cast<uint8_t>(product >> 8), 0, 1, 0, 4, 5, 1};
}

// ProductId gives a value only when all 18 bytes arrived, the length byte says 18 and the type
// byte is the device type; each spoiled variant below gives none.
TEST(UsbDescriptors, ProductIdComesOnlyFromAWholeDeviceDescriptor)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<uint16_t> product;
    };
    // Each copy spoils one thing: the length byte, the type byte, or the final byte.
    Bytes shortLength = DeviceDescriptor(0x1283);
    shortLength[0] = 12;
    Bytes otherType = DeviceDescriptor(0x1283);
    otherType[1] = 2;
    Bytes cut = DeviceDescriptor(0x1283);
    cut.resize(17);
    const Case cases[] = {
        {"whole", DeviceDescriptor(0x8229), 0x8229},
        {"little-endian", DeviceDescriptor(0x1283), 0x1283},
        {"cut short in transfer", cut, std::nullopt},
        {"length byte below 18", shortLength, std::nullopt},
        {"another type", otherType, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsbDescriptors::ProductId(c.bytes), c.product) << c.what;
}

// Language ids follow the two-byte header, low byte first: {6, 3, 0x07, 0x04, 0x09, 0x04} gives
// 0x0407. The length byte bounds the list, so a length of 3 leaves only half an id and gives none,
// as do an empty list, a cut id and a wrong type.
TEST(UsbDescriptors, FirstLanguageOfStringZero)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<uint16_t> language;
    };
    const Case cases[] = {
        {"one", {4, 3, 0x09, 0x04}, 0x0409},
        {"the first of two", {6, 3, 0x07, 0x04, 0x09, 0x04}, 0x0407},
        {"none listed", {2, 3}, std::nullopt},
        {"cut after one byte", {4, 3, 0x09}, std::nullopt},
        {"length byte shorter than the list", {3, 3, 0x09, 0x04}, std::nullopt},
        {"another type", {4, 2, 0x09, 0x04}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsbDescriptors::FirstLanguage(c.bytes), c.language) << c.what;
}

// By these cases, the text runs for the smaller of the length byte and the bytes received, and
// drops a trailing half character. UTF-16 maps to single bytes, with '#' for characters that code
// page 1252 lacks, and a surrogate pair becomes one '#'. A zero character is kept. A length byte
// below the two-byte header, another type or a lone byte gives no text.
TEST(UsbDescriptors, TextOfAStringDescriptor)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"ascii", {8, 3, 'R', 0, 'L', 0, '1', 0}, "RL1"},
        {"latin-1 and code page 1252's own", {6, 3, 0xE9, 0x00, 0x22, 0x20}, "\xE9\x95"},
        {"a character 1252 lacks", {4, 3, 0xA9, 0x03}, "#"},
        {"a surrogate pair is one character", {6, 3, 0x3D, 0xD8, 0x00, 0xDE}, "#"},
        {"a zero character is kept for the request to end at", {6, 3, 'A', 0, 0, 0}, std::string("A\0", 2)},
        {"the empty text", {2, 3}, ""},
        {"bytes past the length byte are not the text", {4, 3, 'A', 0, 'B', 0}, "A"},
        {"a length byte past the bytes sent", {200, 3, 'A', 0}, "A"},
        {"an odd length drops the half character", {5, 3, 'A', 0, 'B'}, "A"},
        {"length byte below the header", {1, 3, 'A', 0}, std::nullopt},
        {"another type", {4, 1, 'A', 0}, std::nullopt},
        {"a lone byte", {4}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsbDescriptors::Text(c.bytes), c.text) << c.what;
}

// VendorIdOf takes the first uncommented ATTR or ATTRS idVendor compared with ==, with blanks
// allowed around the operator. It reads one to four hex digits of either letter case between
// quotes; != or a lone = is passed over, and anything else gives 0. The template's 0000 also gives
// 0, so 0 means no usable vendor either way.
TEST(RelayVendorRule, VendorIdOfTheRuleThatGrantsAccess)
{
    struct Case {
        const char* what;
        std::string text;
        uint16_t vendor;
    };
    const Case cases[] = {
        {"ATTR", R"(SUBSYSTEM=="usb", ATTR{idVendor}=="16c0", MODE="0660", GROUP="plugdev")", 0x16C0},
        {"ATTRS, upper case", R"(SUBSYSTEMS=="usb", ATTRS{idVendor}=="0A1B", GROUP="plugdev")", 0x0A1B},
        {"blanks around the operator", "ATTR{idVendor} ==\"4d8\"", 0x04D8},
        {"the template's placeholder", R"(ATTR{idVendor}=="0000", GROUP="plugdev")", 0},
        {"comments are skipped", "# ATTR{idVendor}==\"1111\"\n  # ATTRS{idVendor}==\"2222\"\nATTR{idVendor}==\"3333\"\n",
         0x3333},
        {"the first rule wins", "ATTR{idVendor}==\"1234\"\nATTR{idVendor}==\"5678\"\n", 0x1234},
        {"a value past the operator only", R"(ATTR{idVendor}!="1234", ATTR{idVendor}=="abcd")", 0xABCD},
        {"more than four digits", R"(ATTR{idVendor}=="12345")", 0},
        {"no closing quote", R"(ATTR{idVendor}=="1234)", 0},
        {"not hex", R"(ATTR{idVendor}=="12g4")", 0},
        {"an assignment", R"(ATTR{idVendor}="1234")", 0},
        {"the product is not the vendor", R"(ATTR{idProduct}=="1234")", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelayVendorRule::VendorIdOf(c.text), c.vendor) << c.what;
}

TEST(RelayVendorRule, ReadsTheRuleFileOrGivesNone)
{
    TempDrive drive;
    const std::string rule = drive.C() + "/70-kqrelay.rules";
    EXPECT_EQ(RelayVendorRule::ReadVendorId(rule), 0) << "missing file";
    // The temporary stream is flushed and closed at the end of the statement, so the read sees the
    // whole text; the CRLF line ends must not spoil the match.
    std::ofstream(rule) << "# relay modules\r\nSUBSYSTEM==\"usb\", ATTR{idVendor}==\"1a2b\", GROUP=\"plugdev\"\r\n";
    EXPECT_EQ(RelayVendorRule::ReadVendorId(rule), 0x1A2B);

    // Rewrites the file, since ofstream truncates, with a valid rule placed just after
    // kMaxFileSize bytes, so a reader that stops at the limit finds none.
    std::ofstream(rule) << std::string(RelayVendorRule::kMaxFileSize, '#') << "\nATTR{idVendor}==\"1a2b\"\n";
    EXPECT_EQ(RelayVendorRule::ReadVendorId(rule), 0) << "read past the size limit";

    // The rule file shipped in the source tree must name no vendor. The ASSERT makes a missing
    // file fail here, because ReadVendorId would also give 0 for it.
    const std::string shipped = (SourceDir() / "WbxDllX86/70-kqrelay.rules").string();
    std::ifstream in(shipped);
    ASSERT_TRUE(in) << shipped;
    EXPECT_EQ(RelayVendorRule::ReadVendorId(shipped), 0) << "the template names a vendor";
}

// No usbfs and no relay modules here: the bus starts or fails to start, and either way lists
// no module and opens nothing it was not given.
TEST(LibusbRelayBus, OnAMachineWithoutModulesOpensNothing)
{
    TempDrive drive;
    const std::string rule = drive.C() + "/70-kqrelay.rules";
    std::ofstream(rule) << "ATTR{idVendor}==\"1a2b\"\n";
    LibusbRelayBus bus(rule);
    // The vendor id comes from the rule file given to the constructor.
    EXPECT_EQ(bus.ModuleVendorId(), 0x1A2B);
    // Whatever this machine lists, no device may carry the module vendor.
    for (const UsbDeviceEntry& device : bus.ListDevices())
        EXPECT_NE(device.vendorId, 0x1A2B);
    // An entry for bus 9, port path 9.9, which is not on the bus, gives no link.
    EXPECT_EQ(bus.Open({9, {9, 9}, 0x1A2B}), nullptr);
    // rfind at position 0 is a prefix test: the text must begin with "libusb 1.".
    EXPECT_EQ(bus.VersionText().rfind("libusb 1.", 0), 0u) << bus.VersionText();

    LibusbRelayBus unconfigured(drive.C() + "/none.rules");
    EXPECT_EQ(unconfigured.ModuleVendorId(), 0);
}

}  // namespace
