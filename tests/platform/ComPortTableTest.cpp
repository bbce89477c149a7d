#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/kernel/serial/ComPortTable.h"

namespace {

TEST(ComPortTable, NamesGivePortNumbers)
{
    const struct {
        const char* name;
        int port;
    } cases[] = {
        {"COM1", 1}, {"COM2", 2}, {"com7", 7}, {"Com16", 16}, {"\\\\.\\COM12", 12}, {"\\\\.\\com3", 3},
        {"COM255", 255}, {"COM256", 0}, {"COM0", 0}, {"COM02", 0}, {"COM", 0}, {"COM1x", 0},
        {"COM-1", 0}, {"LPT1", 0}, {"", 0}, {"\\\\.\\kqRelay1", 0}, {" COM1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::ComPortNumber(c.name), c.port) << c.name;
}

TEST(ComPortTable, TableThenEnvironmentThenTtyS)
{
    EXPECT_EQ(plat::ComDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(plat::ComDevicePath(16), "/dev/ttyS15");
    EXPECT_EQ(plat::ComDevicePath(0), "");
    EXPECT_EQ(plat::ComDevicePath(256), "");

    setenv("VELMORA_COM9", "/dev/serial/by-id/usb-gps", 1);
    EXPECT_EQ(plat::ComDevicePath(9), "/dev/serial/by-id/usb-gps");
    plat::SetComDevice(9, "/dev/pts/99");
    EXPECT_EQ(plat::ComDevicePath(9), "/dev/pts/99");
    plat::SetComDevice(9, "");
    EXPECT_EQ(plat::ComDevicePath(9), "/dev/serial/by-id/usb-gps");
    unsetenv("VELMORA_COM9");
    EXPECT_EQ(plat::ComDevicePath(9), "/dev/ttyS8");
}

// A closed pseudo-terminal's number goes to the next one made: every port still pointing at it is
// turned away from it, the others keep their devices.
TEST(ComPortTable, ARetiredDeviceIsReachedByNoPort)
{
    plat::SetComDevice(3, "/dev/pts/77");
    plat::SetComDevice(4, "/dev/pts/77");
    plat::SetComDevice(5, "/dev/pts/78");
    plat::RetireComDevice("/dev/pts/77");
    for (int port : {3, 4}) {
        const std::string path = plat::ComDevicePath(port);
        EXPECT_NE(path, "/dev/pts/77");
        EXPECT_NE(access(path.c_str(), F_OK), 0) << path << " must not exist";
    }
    EXPECT_EQ(plat::ComDevicePath(5), "/dev/pts/78");
    for (int port : {3, 4, 5})
        plat::SetComDevice(port, "");
}

// Whoever pointed a port at a device for a while gives it back only while it still leads there:
// a mapping made since stays, and a port given back falls to the environment's device.
TEST(ComPortTable, APortIsGivenBackOnlyWhileItLeadsToTheDeviceItWasGivenFor)
{
    const struct {
        const char* name;
        const char* later;  // mapped after the first, or nullptr
        bool retired;       // the first device went away before the port is given back
        const char* after;
    } cases[] = {
        {"its own", nullptr, false, "/dev/ttyS5"},
        {"its own, gone since", nullptr, true, "/dev/ttyS5"},
        {"another's since", "/dev/pts/88", false, "/dev/pts/88"},
        {"another's since, the first gone", "/dev/pts/88", true, "/dev/pts/88"},
    };
    for (const auto& c : cases) {
        plat::SetComDevice(6, "/dev/pts/87");
        if (c.later)
            plat::SetComDevice(6, c.later);
        if (c.retired)
            plat::RetireComDevice("/dev/pts/87");
        plat::ReleaseComDevice(6, "/dev/pts/87");
        EXPECT_EQ(plat::ComDevicePath(6), c.after) << c.name;
        plat::SetComDevice(6, "");
    }
}

}  // namespace
