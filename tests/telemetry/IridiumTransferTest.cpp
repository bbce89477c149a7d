// Whole transfers between the modem driver and a modem on a pseudo-terminal: the bytes on the
// line, the bundling of queued messages, retries after a failed or silent step, and stopping.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "telemetry/CIridiumModem.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ModemPeer.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The bound on each wait in these tests, whether through WaitUntil or the peer's own waits: a step
// that never happens fails the test after 20 s instead of hanging it.
constexpr auto kLimit = 20s;

// Polls the condition every 5 ms and returns true as soon as it holds, or false once the limit has
// passed with it still false; the condition is tried at least once, so a zero limit still reports
// a condition that already holds.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Consecutive byte values from first, wrapping past 0xFF through the cast: Numbered(3, 0xFE) is FE
// FF 00. Messages whose starts follow on from each other therefore join into one run, as the
// 91-byte test relies on.
Bytes Numbered(size_t size, uint8_t first)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// The lines concatenated times over, in order; zero or fewer times gives an empty list.
std::vector<std::string> Repeat(const std::vector<std::string>& lines, int times)
{
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

class IridiumTransfer : public testing::Test {
protected:
    // The COM number that Connect maps to the peer's device and that the modem opens, including
    // after a restart.
    static constexpr int kPort = 7;

    // Every test gets a 20 ms idle poll, and the two answer limits default to 2000 and 10000 ms.
    // The silent-step test lowers the first to 150 ms so that a silent AT+SBDWB times out quickly,
    // and the close test raises the second to 40000 ms so that only Close can end the wait.
    static ModemTimings Timings(uint32_t lengthMs = 2000, uint32_t answerMs = 10000)
    {
        ModemTimings timings;
        timings.answers.lengthMs = lengthMs;
        timings.answers.answerMs = answerMs;
        timings.idlePollMs = 20;
        return timings;
    }

    // The peer must exist before the mapping, which needs its device path, and the mapping must
    // exist before OpenPort; the timings are set after opening. A failed ASSERT here marks the
    // test failed but returns only from Connect.
    void Connect(peers::ModemPeerOptions options = {}, ModemTimings timings = Timings())
    {
        peer = std::make_unique<peers::ModemPeer>(std::move(options));
        mapping = std::make_unique<peers::ComMapping>(kPort, peer->DevicePath());
        ASSERT_TRUE(modem.OpenPort(kPort));
        modem.SetTimings(timings);
    }

    // The modem is handed a local copy, so the caller's message stays as it was for the
    // comparisons made after the transfer.
    void Enqueue(const Bytes& message)
    {
        Bytes copy = message;
        ASSERT_TRUE(modem.Enqueue(copy));
    }

    // Stops the modem before the members are destroyed; destruction runs in reverse order of
    // declaration, so the modem goes before the mapping and the peer.
    void TearDown() override { modem.Close(); }

    std::unique_ptr<peers::ModemPeer> peer;
    std::unique_ptr<peers::ComMapping> mapping;
    CIridiumModem modem;
};

TEST_F(IridiumTransfer, ThreeQueuedReportsGoOutAsOne48ByteTransfer)
{
    Connect();
    const Bytes a = Numbered(16, 0x10), b = Numbered(16, 0x40), c = Numbered(16, 0x70);
    Enqueue(a);
    Enqueue(b);
    Enqueue(c);
    ASSERT_TRUE(modem.StartThreads());

    ASSERT_TRUE(peer->WaitForTransmitted(1, kLimit));
    ASSERT_TRUE(WaitUntil([&] { return modem.QueuedCount() == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return modem.GetStatusBits() == 0x800F; }))
        << std::hex << modem.GetStatusBits();

    Bytes bundle = a;
    bundle.insert(bundle.end(), b.begin(), b.end());
    bundle.insert(bundle.end(), c.begin(), c.end());
    EXPECT_EQ(peer->Transmitted().at(0), bundle);

    // The checksum is the plain byte sum, high byte first. Here 376 + 1144 + 1912 = 3432 = 0x0D68,
    // so 0x0D and then 0x68 follow the 48 bytes.
    uint32_t sum = 0;
    for (const uint8_t byte : bundle)
        sum += byte;
    const std::string length = "AT+SBDWB=48\r\n";
    Bytes line(length.begin(), length.end());
    line.insert(line.end(), bundle.begin(), bundle.end());
    line.push_back(static_cast<uint8_t>(sum >> 8));
    line.push_back(static_cast<uint8_t>(sum));
    // The length is given because the literal's \0 would otherwise end the string. The 9 bytes of
    // AT+SBDI\r\n, the 10 of AT+SBDD0\r\n and the zero byte make 20, so the expected line ends
    // with that zero byte.
    const std::string rest("AT+SBDI\r\nAT+SBDD0\r\n\0", 20);
    line.insert(line.end(), rest.begin(), rest.end());
    EXPECT_EQ(peer->Received(), line);
    EXPECT_EQ(peer->ChecksumErrors(), 0);
}

TEST_F(IridiumTransfer, FourthMessageOf91BytesWaitsForTheNextTransfer)
{
    Connect();
    // The starts are 0, 91, 182 and 273 cast to 17. The first three therefore join into
    // Numbered(273, 0) and the fourth is Numbered(91, 17). Three messages make 273 bytes; four
    // would make 364, more than the 335 a transfer holds.
    for (uint8_t i = 0; i < 4; ++i)
        Enqueue(Numbered(91, static_cast<uint8_t>(i * 91)));
    ASSERT_TRUE(modem.StartThreads());

    ASSERT_TRUE(peer->WaitForTransmitted(2, kLimit));
    ASSERT_TRUE(WaitUntil([&] { return modem.QueuedCount() == 0; }));
    const std::vector<Bytes> sent = peer->Transmitted();
    EXPECT_EQ(sent.at(0), Numbered(273, 0));
    EXPECT_EQ(sent.at(1), Numbered(91, 273 % 256));
    EXPECT_EQ(peer->Commands(), (std::vector<std::string>{"AT+SBDWB=273", "AT+SBDI", "AT+SBDD0",
                                                          "AT+SBDWB=91", "AT+SBDI", "AT+SBDD0"}));
}

TEST_F(IridiumTransfer, FailedSatelliteSessionSendsTheSameMessagesAgainAfterClearing)
{
    peers::ModemPeerOptions options;
    options.sbdiStatuses = {2, 0};
    Connect(options);
    Enqueue(Numbered(30, 1));
    ASSERT_TRUE(modem.StartThreads());

    ASSERT_TRUE(peer->WaitForTransmitted(1, kLimit));
    ASSERT_TRUE(WaitUntil([&] { return modem.QueuedCount() == 0; }));
    // The bundle is written three times but transmitted once, and each try repeats the whole
    // write, session and clear sequence with the same 30 bytes.
    EXPECT_EQ(peer->Bundles(), std::vector<Bytes>(3, Numbered(30, 1)));
    EXPECT_EQ(peer->Transmitted(), std::vector<Bytes>(1, Numbered(30, 1)));
    EXPECT_EQ(peer->Commands(), Repeat({"AT+SBDWB=30", "AT+SBDI", "AT+SBDD0"}, 3));
}

// One modem variant: the peer's options, and how many AT+SBDD0 commands the driver is expected to
// send for one transfer.
struct DialectCase {
    const char* name;
    peers::ModemPeerOptions options;
    int clearCommands;
};

// Lets gtest show a case by its name in failure output.
void PrintTo(const DialectCase& c, std::ostream* os)
{
    *os << c.name;
}

class IridiumModemDialect : public IridiumTransfer, public testing::WithParamInterface<DialectCase> {};

TEST_P(IridiumModemDialect, TransferCompletes)
{
    Connect(GetParam().options);
    Enqueue(Numbered(40, 9));
    ASSERT_TRUE(modem.StartThreads());

    ASSERT_TRUE(peer->WaitForTransmitted(1, kLimit));
    ASSERT_TRUE(WaitUntil([&] { return modem.QueuedCount() == 0; }));
    std::vector<std::string> expected = {"AT+SBDWB=40", "AT+SBDI"};
    // The write and session steps come once; only the clear step repeats, once for each failed
    // clear answer plus the one that succeeds.
    for (int i = 0; i < GetParam().clearCommands; ++i)
        expected.push_back("AT+SBDD0");
    EXPECT_EQ(peer->Commands(), expected);
    EXPECT_EQ(peer->Transmitted(), std::vector<Bytes>(1, Numbered(40, 9)));
}

// Options with one field changed from the defaults, so that each case fits on one line of the
// Values list.
peers::ModemPeerOptions Options(const std::function<void(peers::ModemPeerOptions&)>& change)
{
    peers::ModemPeerOptions options;
    change(options);
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IridiumModemDialect,
    testing::Values(
        DialectCase{"SbdiWithoutBlanks", Options([](auto& o) { o.sbdiWithoutBlanks = true; }), 1},
        DialectCase{"EchoedCommands", Options([](auto& o) { o.echo = true; }), 1},
        DialectCase{"ReadyInTwoPieces", Options([](auto& o) { o.splitReady = true; }), 1},
        // Each "1" is answered by one more clear command, not by a stream of them.
        DialectCase{"ClearFailsOnce", Options([](auto& o) { o.clearAnswers = {"1"}; }), 2},
        DialectCase{"ClearFailsThrice", Options([](auto& o) { o.clearAnswers = {"1", "1", "1"}; }), 4}),
    [](const testing::TestParamInfo<DialectCase>& info) { return info.param.name; });

TEST_F(IridiumTransfer, SilentStepTimesOutAndTheTransferStartsOver)
{
    peers::ModemPeerOptions options;
    options.silentFor = {"AT+SBDWB"};
    // Every AT+SBDWB goes unanswered, and the 150 ms limit lets each try time out quickly.
    Connect(options, Timings(150));
    Enqueue(Numbered(20, 3));
    ASSERT_TRUE(modem.StartThreads());

    ASSERT_TRUE(peer->WaitForCommands(3, kLimit));
    const std::vector<std::string> commands = peer->Commands();
    // Three identical length commands show the transfer starting over from its first step rather
    // than moving on to AT+SBDI. Meanwhile the ready bit stays clear and the message stays queued.
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 3),
              std::vector<std::string>(3, "AT+SBDWB=20"));
    EXPECT_EQ(modem.GetStatusBits() & CIridiumModem::kStatusReady, 0);
    EXPECT_EQ(modem.QueuedCount(), 1);

    // Once the peer answers again, the next try completes and the same 20 bytes go out once.
    peer->SetSilentFor({});
    ASSERT_TRUE(peer->WaitForTransmitted(1, kLimit));
    EXPECT_EQ(peer->Transmitted(), std::vector<Bytes>(1, Numbered(20, 3)));
}

TEST_F(IridiumTransfer, CloseWhileWaitingForTheSatelliteEndsTheWriterAndDropsTheQueue)
{
    peers::ModemPeerOptions options;
    options.silentFor = {"AT+SBDI"};
    Connect(options, Timings(2000, 40000));
    Enqueue(Numbered(20, 3));
    Enqueue(Numbered(20, 4));
    ASSERT_TRUE(modem.StartThreads());
    // Two commands mean that AT+SBDWB was answered and AT+SBDI is waiting for an answer that never
    // comes.
    ASSERT_TRUE(peer->WaitForCommands(2, kLimit));
    ASSERT_TRUE(WaitUntil([&] { return modem.IsRunning(); }));
    EXPECT_EQ(modem.QueuedCount(), 2) << "unsent messages stay queued";

    // Well inside the 40 s the step would wait for its answer.
    auto closing = std::async(std::launch::async, [&] { modem.Close(); });
    // Close has to end the writer in the middle of its step. Afterwards the modem is no longer
    // running, both unsent messages are dropped and the peer has transmitted nothing.
    ASSERT_EQ(closing.wait_for(kLimit), std::future_status::ready);
    EXPECT_FALSE(modem.IsRunning());
    EXPECT_EQ(modem.QueuedCount(), 0);
    EXPECT_TRUE(peer->Transmitted().empty());
}

TEST_F(IridiumTransfer, MessagesQueuedLaterGoOutAfterAnIdleSpellAndAfterARestart)
{
    Connect();
    ASSERT_TRUE(modem.StartThreads());
    // The message is enqueued after the threads have started, so the writer must pick it up while
    // idle polling.
    Enqueue(Numbered(10, 1));
    ASSERT_TRUE(peer->WaitForTransmitted(1, kLimit));

    // Close and a fresh OpenPort reuse the same peer and mapping, so Transmitted keeps the first
    // transfer and the second is added after it.
    modem.Close();
    ASSERT_TRUE(modem.OpenPort(kPort));
    Enqueue(Numbered(10, 2));
    ASSERT_TRUE(modem.StartThreads());
    ASSERT_TRUE(peer->WaitForTransmitted(2, kLimit));
    EXPECT_EQ(peer->Transmitted(), (std::vector<Bytes>{Numbered(10, 1), Numbered(10, 2)}));
}

}  // namespace
