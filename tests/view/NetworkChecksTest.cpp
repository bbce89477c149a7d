#include <gtest/gtest.h>

#include <netdb.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// This machine's name as the resolver answers for it: its first address and the name are kept;
// a name without an address (no hosts-file line, no name server) leaves both texts empty and
// the read failed, so the tick asks again.
TEST(LocalAddressesTest, TheHostNameAndItsFirstAddressAreKeptOrNeitherWhenTheNameHasNone)
{
    char name[256] = {};
    ::gethostname(name, sizeof(name));
    auto dotted = [](const char* text) {
        in_addr a{};
        inet_pton(AF_INET, text, &a);
        return a;
    };
    const struct {
        const char* name;
        int answer;
        std::vector<const char*> addresses;
        int result;
        const char* address;
    } cases[] = {
        {"two addresses", 0, {"10.1.2.3", "192.168.7.9"}, 0, "10.1.2.3"},
        {"no address for the name", EAI_NONAME, {}, -1, ""},
        {"no name server", EAI_AGAIN, {}, -1, ""},
        {"an answer without addresses", 0, {}, -1, ""},
    };
    CVelmoraView view;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        plat::SetHostResolver([&](const std::string& host, std::vector<in_addr>& found) {
            asked.push_back(host);
            for (const char* a : c.addresses)
                found.push_back(dotted(a));
            return c.answer;
        });
        EXPECT_EQ(view.ReadLocalAddresses(), c.result);
        EXPECT_EQ(asked, std::vector<std::string>{name}) << "the machine's own name is looked up";
        EXPECT_EQ(view.GetLocalAddressText(), c.address);
        EXPECT_EQ(view.GetHostNameText(), c.result == 0 ? std::string(name) : "");
        // The view's use of sockets is undone: nothing is left started.
        EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    }
    plat::SetHostResolver({});

    // On this machine, whichever way its hosts file answers.
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 0), &data), 0);
    const std::vector<in_addr> addresses = winsock::gethostbyname(name);
    WSACleanup();
    char first[16] = {};
    if (!addresses.empty())
        inet_ntop(AF_INET, &addresses.front(), first, sizeof(first));
    EXPECT_EQ(view.ReadLocalAddresses(), addresses.empty() ? -1 : 0) << "looked up " << name;
    EXPECT_EQ(view.GetLocalAddressText(), first) << "looked up " << name;
    EXPECT_EQ(view.GetHostNameText(), addresses.empty() ? "" : name) << "looked up " << name;
}
