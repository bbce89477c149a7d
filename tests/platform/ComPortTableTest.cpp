#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
