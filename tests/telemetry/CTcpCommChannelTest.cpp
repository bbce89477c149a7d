#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "devices/CSatModemDev.h"
#include "platform/kernel/SysTime.h"
#include "telemetry/CTcpCommChannel.h"
#include "tests/peers/TrackingServerPeer.h"
#include "tests/support/TempDrive.h"

namespace {

using Message = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

Message Msg(uint8_t tag, size_t size = 20)
{
    Message m(size);
    for (size_t i = 0; i < size; ++i)
        m[i] = static_cast<uint8_t>(tag + i);
    return m;
}

Message Joined(std::initializer_list<Message> parts)
{
    Message out;
    for (const Message& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The channel aims at a loopback tracking service; the document counts the bytes.
class TcpChannelTest : public ::testing::Test {
protected:
    static constexpr CTcpCommChannel::Timing kQuick{3, 20};

    void SetUp() override
    {
        m_savedAddress = g_HqSettings.m_serverAddress;
        m_savedPort = g_HqSettings.m_serverPort;
        AimAt("127.0.0.1", peer.PortText());
        g_pDoc = &doc;
    }

    void TearDown() override
    {
        g_pDoc = nullptr;
        AimAt(m_savedAddress, m_savedPort);
    }

    static void AimAt(const std::string& address, const std::string& port)
    {
        g_HqSettings.m_serverAddress = address;
        g_HqSettings.m_serverPort = port;
    }

    static bool Connects(CTcpCommChannel& channel)
    {
        return WaitUntil([&] { return channel.IsConnected(); });
    }

    static bool AttemptEnds(CTcpCommChannel& channel)
    {
        return WaitUntil([&] { return !channel.IsConnecting(); });
    }

    peers::TrackingServerPeer peer;
    TempDrive drive;
    CVelmoraDoc doc;

private:
    std::string m_savedAddress;
    std::string m_savedPort;
};

}  // namespace

TEST_F(TcpChannelTest, ConnectsAndDeliversTheMessageBytesExactlyAndCountsThem)
{
    CTcpCommChannel channel(kQuick);
    EXPECT_FALSE(channel.IsConnected());
    EXPECT_TRUE(channel.Open());
    ASSERT_TRUE(Connects(channel));
    ASSERT_TRUE(peer.WaitForConnections(1));

    const int docBytes = doc.GetModemBytes();
    const int totalBytes = CVelmoraDoc::GetTotalModemBytes();
    const uint32_t before = GetTickCount();
    const Message small = Msg(1, 37);
    const Message large = Msg(2, 300000);  // more than one socket buffer
    Message m1 = small;
    Message m2 = large;
    ASSERT_TRUE(channel.Send(m1));
    ASSERT_TRUE(channel.Send(m2));
    EXPECT_EQ(channel.QueuedCount(), 0);

    const Message expected = Joined({small, large});
    ASSERT_TRUE(peer.WaitForBytes(expected.size()));
    EXPECT_EQ(peer.Received(), expected);
    EXPECT_EQ(doc.GetModemBytes() - docBytes, static_cast<int>(expected.size()));
    EXPECT_EQ(CVelmoraDoc::GetTotalModemBytes() - totalBytes, static_cast<int>(expected.size()));
    EXPECT_LT(CSatModemDev::Instance()->GetLastSeen() - before, 60000u) << "seen at the send";
}

TEST_F(TcpChannelTest, ADroppedConnectionQueuesUntilReconnectThenFlushesInOrder)
{
    CTcpCommChannel channel(kQuick);
    channel.Open();
    ASSERT_TRUE(Connects(channel));
    Message a = Msg(10);
    ASSERT_TRUE(channel.Send(a));
    ASSERT_TRUE(peer.WaitForBytes(20));

    peer.DropConnections();
    const int countedBefore = doc.GetModemBytes();
    Message b = Msg(30);
    Message c = Msg(50);
    EXPECT_TRUE(channel.Send(b)) << "a failed write still takes the message";
    EXPECT_FALSE(channel.IsConnected());
    EXPECT_TRUE(channel.Send(c));
    EXPECT_EQ(channel.QueuedCount(), 2);
    EXPECT_EQ(doc.GetModemBytes(), countedBefore) << "nothing counted that did not go out";

    channel.Reconnect();
    ASSERT_TRUE(Connects(channel));
    ASSERT_TRUE(peer.WaitForConnections(2));
    Message d = Msg(70);
    ASSERT_TRUE(channel.Send(d));
    ASSERT_TRUE(peer.WaitForBytes(80));
    ASSERT_TRUE(WaitUntil([&] { return !channel.IsFlushing(); }));
    EXPECT_EQ(peer.Received(), Joined({Msg(10), Msg(30), Msg(50), Msg(70)}));
    EXPECT_EQ(channel.QueuedCount(), 0);
}

TEST_F(TcpChannelTest, ARefusedServerIsTriedWithPausesAndTheLinkStaysDown)
{
    peer.StopListening();
    CTcpCommChannel channel({4, 40});
    const auto start = Clock::now();
    channel.Open();
    EXPECT_TRUE(channel.IsConnecting());
    ASSERT_TRUE(AttemptEnds(channel));
    // Four refusals with a pause after each of the first three.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(3 * 40));
    EXPECT_FALSE(channel.IsConnected());

    Message m = Msg(1);
    EXPECT_TRUE(channel.Send(m));
    EXPECT_EQ(channel.QueuedCount(), 1);
}

// A server that accepted and then hangs: once the socket buffers are full a send would block the
// user-interface thread for good. It fails after the send time-out instead, the link goes down,
// and the next message waits in the queue for a reconnect.
TEST_F(TcpChannelTest, AServerThatStopsReadingFailsTheSendInsteadOfHangingIt)
{
    CTcpCommChannel channel({3, 20, 100});
    channel.Open();
    ASSERT_TRUE(Connects(channel));
    ASSERT_TRUE(peer.WaitForConnections(1));
    peer.HoldReading(true);

    // Off the test thread: without a time-out the send would never come back.
    const Message chunk = Msg(1, 65536);
    auto filling = std::async(std::launch::async, [&] {
        for (int i = 0; i < 4096; ++i) {
            if (!channel.SendRaw(chunk.data(), static_cast<uint32_t>(chunk.size())))
                return true;
        }
        return false;
    });
    if (filling.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "a send to a server that reads nothing never ended";
        peer.DropConnections();  // ends it, so that the test can
    }
    EXPECT_TRUE(filling.get()) << "some send failed";
    EXPECT_FALSE(channel.IsConnected());

    Message m = Msg(40, 50);
    EXPECT_TRUE(channel.Send(m));
    EXPECT_EQ(channel.QueuedCount(), 1);

    // The server is restarted: what the hung one held is gone.
    peer.DropConnections();
    const size_t before = peer.Received().size();
    peer.HoldReading(false);
    channel.Reconnect();
    ASSERT_TRUE(Connects(channel));
    Message n = Msg(90, 30);
    ASSERT_TRUE(channel.Send(n));
    ASSERT_TRUE(peer.WaitForBytes(before + 80));
    const Message got = peer.Received();
    EXPECT_EQ(Message(got.begin() + static_cast<std::ptrdiff_t>(before), got.end()), Joined({Msg(40, 50), Msg(90, 30)}))
        << "the queued message and the next one arrive whole, in order";
}

// A server that reads a little now and then keeps every piece of a send moving: the limit is on
// the whole message, so the screen is not held for longer than it, and the report waits in the
// queue for the next connection.
TEST_F(TcpChannelTest, AServerThatReadsSlowlyFailsTheSendAtTheLimitAndTheReportStaysQueued)
{
    CTcpCommChannel channel({3, 20, 500});
    channel.Open();
    ASSERT_TRUE(Connects(channel));
    ASSERT_TRUE(peer.WaitForConnections(1));
    peer.ReadSlowly(16384, 10);

    // Far more than the socket buffers hold; the peer would take a minute and more for it.
    Message report = Msg(3, 32 << 20);
    const auto start = Clock::now();
    EXPECT_TRUE(channel.Send(report)) << "the channel keeps the report";
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(500));
    EXPECT_LT(took, std::chrono::seconds(10)) << "held past the limit";
    EXPECT_FALSE(channel.IsConnected());
    EXPECT_EQ(channel.QueuedCount(), 1);
    EXPECT_TRUE(peer.WaitForBytes(1)) << "the server was reading";
}

TEST_F(TcpChannelTest, SettingsThatNameNoServerMakeNoAttempt)
{
    const std::string overlong(30, '5');
    const struct {
        const char* address;
        std::string port;
    } cases[] = {
        {"not-an-address", peer.PortText()},
        {"127.0.0.1", "0"},
        {"127.0.0.1", "70000"},
        {"127.0.0.1", overlong},
    };
    for (const auto& c : cases) {
        AimAt(c.address, c.port);
        CTcpCommChannel channel(kQuick);
        channel.Open();
        ASSERT_TRUE(AttemptEnds(channel)) << c.address << ":" << c.port;
        EXPECT_FALSE(channel.IsConnected()) << c.address << ":" << c.port;
    }
    EXPECT_EQ(peer.Connections(), 0);
}

TEST_F(TcpChannelTest, EndpointTextsAreCutAtTwentyFourCharactersAndReportedAsUnusable)
{
    char address[25];
    char port[25];
    AimAt("10.1.2.3", "50001");
    EXPECT_TRUE(CTcpCommChannel::GetEndpoint(address, port));
    EXPECT_STREQ(address, "10.1.2.3");
    EXPECT_STREQ(port, "50001");

    AimAt(std::string(24, '1'), std::string(40, '2'));
    EXPECT_FALSE(CTcpCommChannel::GetEndpoint(address, port));
    EXPECT_EQ(std::string(address), std::string(24, '1'));
    EXPECT_EQ(std::string(port), std::string(24, '2'));
}

TEST_F(TcpChannelTest, AReconnectAbandonsTheAttemptStillTryingAndKeepsTheNewConnection)
{
    peers::TrackingServerPeer refusing;
    refusing.StopListening();
    AimAt("127.0.0.1", refusing.PortText());
    CTcpCommChannel channel({10, 5000});
    channel.Open();
    ASSERT_TRUE(channel.IsConnecting());

    AimAt("127.0.0.1", peer.PortText());
    channel.Reconnect();
    ASSERT_TRUE(Connects(channel));
    ASSERT_TRUE(AttemptEnds(channel));
    // Quick Reconnects racing their own attempts: the last one wins, none disturbs it.
    channel.Reconnect();
    channel.Reconnect();
    ASSERT_TRUE(Connects(channel));

    Message m = Msg(90, 64);
    ASSERT_TRUE(channel.Send(m));
    ASSERT_TRUE(peer.WaitForBytes(64));
    EXPECT_EQ(peer.Received(), Msg(90, 64));
    EXPECT_TRUE(channel.IsConnected());
}

TEST_F(TcpChannelTest, DestroyingTheChannelDuringAConnectAttemptIsSafe)
{
    peer.StopListening();
    for (int i = 0; i < 5; ++i) {
        auto channel = std::make_unique<CTcpCommChannel>(CTcpCommChannel::Timing{10, 5000});
        channel->Open();
        if (i % 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // into the pause
        channel.reset();  // ends the attempt; ASan sees any later touch of the channel
    }
}

TEST_F(TcpChannelTest, DestroyingAConnectedChannelWithQueuedMessagesEndsItsFlush)
{
    auto channel = std::make_unique<CTcpCommChannel>(kQuick);
    channel->Open();
    ASSERT_TRUE(Connects(*channel));
    peer.DropConnections();
    for (uint8_t tag : {1, 2, 3, 4, 5}) {
        Message m = Msg(tag);
        channel->Send(m);
    }
    channel->Reconnect();
    ASSERT_TRUE(Connects(*channel));
    Message m = Msg(6);
    channel->Send(m);  // starts the flush
    channel.reset();
    EXPECT_TRUE(WaitUntil([&] { return peer.OpenConnections() == 0; }))
        << "the connection is closed";
}
