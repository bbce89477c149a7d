// The unit's hardware address, read from a folder of interfaces laid out as the system's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/NetworkIdentity.h"
#include "tests/support/TempDrive.h"

namespace {

struct Interface {
    std::string name;
    std::string type;  // empty: no type file
    std::string address;
};

struct AddressCase {
    const char* what;
    std::vector<Interface> interfaces;
    std::string expected;
};

TEST(NetworkIdentity, TheFirstInterfaceByNameThatIsNoLoopbackGivesTheAddress)
{
    // Type 772 marks a loopback in these cases whatever the folder's name. Trailing newlines in
    // address files must not reach the result, since each expected address has none.
    const std::vector<AddressCase> cases = {
        {"ethernet before wireless", {{"lo", "772", "00:00:00:00:00:00\n"}, {"wlan0", "1", "aa:bb:cc:dd:ee:ff\n"},
                                      {"eth0", "1", "00:1a:2b:3c:4d:5e\n"}}, "00:1a:2b:3c:4d:5e"},
        {"only the loopback", {{"lo", "772", "00:00:00:00:00:00\n"}}, ""},
        {"a loopback by type under another name", {{"aa-loop", "772", "00:00:00:00:00:00\n"},
                                                   {"enp3s0", "1", "3c:97:0e:12:34:56\n"}}, "3c:97:0e:12:34:56"},
        {"an interface without an address is passed over", {{"can0", "280", ""}, {"eth1", "", "02:42:ac:11:00:02"}},
         "02:42:ac:11:00:02"},
        {"a tunnel's zero address is passed over", {{"sit0", "776", "00:00:00:00\n"}, {"wlan0", "1", "aa:bb:cc:dd:ee:ff"}},
         "aa:bb:cc:dd:ee:ff"},
        {"no interfaces", {}, ""},
    };
    // Each case gets its own TempDrive, so no interface folder is left over from an earlier case.
    for (const auto& c : cases) {
        TempDrive drive;
        const std::filesystem::path net = drive.OnC("net");
        std::filesystem::create_directories(net);
        for (const auto& i : c.interfaces) {
            // Folders are created in the listed order. The first case lists wlan0 before eth0 yet
            // expects eth0, so the choice goes by name, not by creation order.
            std::filesystem::create_directories(net / i.name);
            std::ofstream(net / i.name / "address") << i.address;
            // eth1 has no type file and is still chosen, so a missing type does not rule an
            // interface out.
            if (!i.type.empty())
                std::ofstream(net / i.name / "type") << i.type << "\n";
        }
        EXPECT_EQ(plat::ReadHardwareAddress(net.string()), c.expected) << c.what;
    }
}

TEST(NetworkIdentity, AMissingFolderGivesNoAddress)
{
    TempDrive drive;
    // A folder that does not exist gives the empty string rather than an error.
    EXPECT_EQ(plat::ReadHardwareAddress(drive.OnC("no-such-folder")), "");
}

}  // namespace
