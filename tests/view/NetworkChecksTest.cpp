#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/Sockets.h"
#include "view/CVelmoraView.h"

namespace {

// A forward table in a file of the test's own, in the system's format.
class DefaultRouteTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(m_dir); }
    void TearDown() override
    {
        plat::SetRouteTablePath("");
        std::filesystem::remove_all(m_dir);
    }

    void UseTable(const std::string& rows)
    {
        const std::filesystem::path file = m_dir / "route";
        std::ofstream(file) << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n" << rows;
        plat::SetRouteTablePath(file.string());
    }

    std::filesystem::path m_dir =
        std::filesystem::temp_directory_path() / ("velmora-view-route-" + std::to_string(::getpid()));
};

}  // namespace

TEST_F(DefaultRouteTest, OnlyARowToDestinationZeroCounts)
{
    UseTable("wlan0\t0032A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\n"
             "wlan0\t00000000\t0132A8C0\t0003\t0\t0\t600\t00000000\n");
    EXPECT_TRUE(CVelmoraView::HasDefaultRoute());

    UseTable("wlan0\t0032A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\n");
    EXPECT_FALSE(CVelmoraView::HasDefaultRoute());

    UseTable("");
    EXPECT_FALSE(CVelmoraView::HasDefaultRoute());

    plat::SetRouteTablePath((m_dir / "missing").string());
    EXPECT_FALSE(CVelmoraView::HasDefaultRoute()) << "an unreadable table is no route";
}

TEST(LocalAddressesTest, TheHostNameAndItsFirstAddressAreKept)
{
    CVelmoraView view;
    ASSERT_EQ(view.ReadLocalAddresses(), 0);

    char name[256] = {};
    ::gethostname(name, sizeof(name));
    EXPECT_EQ(view.GetHostNameText(), name);

    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 0), &data), 0);
    const std::vector<in_addr> addresses = winsock::gethostbyname(name);
    WSACleanup();
    ASSERT_FALSE(addresses.empty());
    char first[16] = {};
    inet_ntop(AF_INET, &addresses.front(), first, sizeof(first));
    EXPECT_EQ(view.GetLocalAddressText(), first);

    // The view's use of sockets is undone: nothing is left started.
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}
