// The GPS reader thread against a receiver peer on a pseudo-terminal ("COM2"): the configuration
// list, commands and their replies, blocks and lines from the stream, the NMEA echo on the
// auxiliary port ("COM4", another peer), the reply capture and stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/CGPSCommand.h"
#include "devices/CGPSDataReader.h"
#include "devices/CGPSInitQfix.h"
#include "devices/CGPSPortObj.h"
#include "devices/GpsBinBlock.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ReceiverPeer.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/TempDrive.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using peers::Bytes;

// The bound on every wait, so a failing test reports after ten seconds instead of hanging.
constexpr auto kLimit = 10s;  // for things that take milliseconds

// Peer options with streaming off: only what the test sends, and replies to commands, reach the
// reader.
peers::ReceiverPeer::Options Quiet()
{
    peers::ReceiverPeer::Options o;
    o.streaming = false;
    return o;
}

// Waits are short: a test never sits out the receiver's settle time or a 5 s command time-out.
CGPSDataReader::Timing Fast()
{
    CGPSDataReader::Timing t;
    // With no settle time the configuration starts at once. A 10 ms open retry makes a missing
    // port come back quickly.
    t.settleMs = 0;
    t.openRetryMs = 10;
    t.commandTimeoutMs = 5000;  // replies end the commands long before
    t.saveTimeoutMs = 5000;
    return t;
}

// Keeps the configuration from starting: the test alone sends.
CGPSDataReader::Timing Unconfigured()
{
    CGPSDataReader::Timing t = Fast();
    // The largest uint32_t as the settle time: the reader stays in its settle wait for the life of
    // any test and sends nothing on its own.
    t.settleMs = 0xFFFFFFFFu;
    return t;
}

// Polls every millisecond until the condition holds or the limit has passed. The condition is
// checked at least once, and false comes back on the time-out so an ASSERT can report it.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kLimit)
{
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The command texts in the order the peer received them, for comparison with an expected list.
std::vector<std::string> Texts(const std::vector<peers::ReceivedCommand>& commands)
{
    std::vector<std::string> texts;
    for (const auto& c : commands)
        texts.push_back(c.text);
    return texts;
}

// What the handlers saw, from the reader thread.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Bytes> blocks;
    std::vector<std::string> replies;

    // Copies `length` bytes into a new vector, so the test keeps its own copy of each block.
    static void OnBlock(const uint8_t* block, size_t length, void* context)
    {
        auto* self = static_cast<Seen*>(context);
        std::lock_guard lock(self->mutex);
        self->blocks.emplace_back(block, block + length);
        self->changed.notify_all();
    }
    static void OnReply(const char* line, void* context)
    {
        auto* self = static_cast<Seen*>(context);
        std::lock_guard lock(self->mutex);
        self->replies.emplace_back(line);
        self->changed.notify_all();
    }
    // Looks only at the newest reply. It succeeds once the last line received equals `line`, so a
    // marker sent after other lines shows those were handled first.
    bool WaitForReply(const std::string& line)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kLimit, [&] { return !replies.empty() && replies.back() == line; });
    }
    // Re-evaluates `enough` under the lock on each notification, for at most kLimit.
    bool WaitForBlocks(const std::function<bool(const std::vector<Bytes>&)>& enough)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kLimit, [&] { return enough(blocks); });
    }
};

// The receiver on COM2 and a reader on it, with the application's settings as a test sets them.
struct Rig {
    explicit Rig(peers::ReceiverPeer::Options options = Quiet()) : receiver(std::move(options)) {}
    // Resets each global a test may change: the aux port is closed and off, the differential
    // source goes back to WAAS, the port name is cleared and the document pointer is nulled.
    ~Rig()
    {
        reader.reset();  // the thread stops before the peers go
        theApp.CloseAuxPort();
        theApp.m_auxPortOpen = 0;
        theApp.m_auxPortDevice = AUXPORT_OFF;
        theApp.m_differentialSource = DIFF_WAAS;
        theApp.SetGpsPortName("");
        g_pDoc = nullptr;
    }
    void Start(const CGPSDataReader::Timing& timing)
    {
        // Handlers for block ids 1 and 2 and for all reply lists are added before the thread
        // starts, so no early data arrives unhandled.
        reader->SetTiming(timing);
        reader->AddBinaryHandler(&Seen::OnBlock, 1, &seen);
        reader->AddBinaryHandler(&Seen::OnBlock, 2, &seen);
        reader->AddReplyHandler(&Seen::OnReply, CGPSDataReader::kAllReplyLists, &seen);
        ASSERT_TRUE(reader->StartThread());
        ASSERT_TRUE(WaitFor([&] { return reader->IsPortOpen(); }));
    }
    // Every line the receiver sent so far has been through the reader once this comes back.
    void Sync(const std::string& marker = "$> SYNC")
    {
        // This works because the reader handles lines in the order they arrive, on its one thread.
        receiver.SendLine(marker);
        ASSERT_TRUE(seen.WaitForReply(marker)) << marker;
    }
    // The same with a block, which leaves the reply capture alone.
    void SyncBlock()
    {
        // The counter makes each marker unique, so an earlier marker still at the end of `blocks`
        // cannot satisfy the wait.
        const std::string text = "sync " + std::to_string(++syncs);
        // The handler gets the whole encoded block, so the expected marker is encoded the same
        // way.
        const Bytes marker = GpsBinBlock::Encode(2, Bytes(text.begin(), text.end()));
        receiver.SendBlock(2, Bytes(text.begin(), text.end()));
        ASSERT_TRUE(seen.WaitForBlocks([&](const std::vector<Bytes>& blocks) { return !blocks.empty() && blocks.back() == marker; }))
            << text;
    }

    // Member order matters. `com2` uses `receiver`'s device path, so the receiver must be built
    // first, and `seen` must outlive the reader that holds its address.
    peers::ReceiverPeer receiver;
    peers::ComMapping com2{2, receiver.DevicePath()};
    Seen seen;
    int syncs = 0;
    std::unique_ptr<CGPSDataReader> reader = CreateGpsReader();
};

TEST(GpsReaderOnPeer, ConfigurationGoesOutInOrderOneCommandAtATime)
{
    const std::vector<std::string> head = {"$JOFF", "$JOFF,OTHER", "$JAIR,AUTO"};
    const std::vector<std::string> save = {"$JSAVE", "$JBIN,1,20", "$JBIN,2,0.2"};
    const std::vector<std::string> asc = {"$JASC,GPGGA,5.0", "$JASC,GPVTG,5.0", "$JASC,GPRMC,5.0"};
    // Builds an expected list: the fixed head, the mask command, the three save and block-rate
    // commands, then the tail that depends on the case.
    auto list = [&](std::string mask, std::vector<std::string> tail) {
        std::vector<std::string> all = head;
        all.push_back(std::move(mask));
        all.insert(all.end(), save.begin(), save.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Each row sets the document's PRN index and mask, the differential source and the aux device.
    // The mask is written with one decimal, so 7.25 becomes "$JMASK,7.2". PRN indexes 0, 1 and 2
    // give 133, 135 and 138, and 9 falls back to AUTO. Without a document the mask is 5.0, the PRN
    // is AUTO, and no $JASC commands are sent even with NMEA output.
    const struct {
        const char* name;
        bool document;
        int waasPrn;
        double mask;
        int diff;
        int aux;
        std::vector<std::string> commands;
    } cases[] = {
        {"WAAS, no document", false, 0, 0, DIFF_WAAS, AUXPORT_OFF,
         list("$JMASK,5.0", {"$JAGE,3600", "$JWAASPRN,AUTO"})},
        {"WAAS PRN 133", true, 0, 7.25, DIFF_WAAS, AUXPORT_OFF, list("$JMASK,7.2", {"$JAGE,3600", "$JWAASPRN,133,0"})},
        {"WAAS PRN 135 with NMEA output", true, 1, 10, DIFF_WAAS, AUXPORT_NMEA_OUTPUT,
         list("$JMASK,10.0", with({"$JAGE,3600", "$JWAASPRN,135,0"}, asc))},
        {"WAAS PRN 138", true, 2, 5, DIFF_WAAS, AUXPORT_OFF, list("$JMASK,5.0", {"$JAGE,3600", "$JWAASPRN,138,0"})},
        {"WAAS, any other PRN", true, 9, 5, DIFF_WAAS, AUXPORT_OFF, list("$JMASK,5.0", {"$JAGE,3600", "$JWAASPRN,AUTO"})},
        {"q-Fix with NMEA output", true, 1, 5, DIFF_QFIX, AUXPORT_NMEA_OUTPUT, list("$JMASK,5.0", with({"$JAGE,28800"}, asc))},
        {"NMEA output wants a document", false, 1, 5, DIFF_QFIX, AUXPORT_NMEA_OUTPUT, list("$JMASK,5.0", {"$JAGE,28800"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDrive drive;
        // The document is declared before the Rig, so the Rig's destructor nulls g_pDoc before the
        // document itself is destroyed.
        CVelmoraDoc doc;
        doc.m_WaasPrn = c.waasPrn;
        doc.m_GpsMaskAngle = c.mask;
        Rig rig;
        // All settings are in place before Start, so the reader thread sees them once it runs.
        g_pDoc = c.document ? &doc : nullptr;
        theApp.m_differentialSource = c.diff;
        theApp.m_auxPortDevice = c.aux;
        rig.Start(Fast());

        ASSERT_TRUE(WaitFor([&] { return rig.reader->IsConfigured(); }));
        const auto commands = rig.receiver.Commands();
        EXPECT_EQ(Texts(commands), c.commands);
        // One command at a time: each reaches the peer no earlier than the reply to the one before
        // was recorded.
        for (size_t i = 1; i < commands.size(); ++i) {
            ASSERT_TRUE(commands[i - 1].repliedAt) << commands[i - 1].text;
            EXPECT_GE(commands[i].at, *commands[i - 1].repliedAt) << commands[i].text << " went out before its predecessor's reply";
        }
        // After configuration, the status still shows the last command's text, CR LF included.
        EXPECT_EQ(rig.reader->GetStatusText(), "Configuring GPS... " + c.commands.back() + "\r\n");
        EXPECT_EQ(rig.reader->GetPortError(), CGPSDataReader::kPortOk);
    }
}

TEST(GpsReaderOnPeer, EachCommandIsDoneAtItsReplyOrItsTimeOut)
{
    // The tick count stands still unless the test moves it: a command that goes out by itself
    // followed a reply, one that waits for the tick to move past its time-out followed that.
    InjectedTick tick;
    // Four commands get replies that do not count as done, or none at all. The other commands get
    // the peer's default replies.
    peers::ReceiverPeer::Options options = Quiet();
    options.rules = {
        {.match = "$JOFF,OTHER", .replies = {"$>"}, .delay = 80ms},  // late, but a reply
        {.match = "$JAIR,AUTO", .replies = {}},                     // silence
        {.match = "$JMASK", .prefix = true, .replies = {"$>JSHOW,MASK"}},  // not a plain prompt
        {.match = "$JSAVE", .replies = {"$>"}},                     // not "Save Complete"
    };
    Rig rig(options);
    CGPSDataReader::Timing timing = Fast();
    timing.commandTimeoutMs = 5000;
    timing.saveTimeoutMs = 30000;
    rig.Start(timing);

    // The first three commands can go out without the tick moving, because $JOFF and $JOFF,OTHER
    // each have a completing reply.
    ASSERT_TRUE(rig.receiver.WaitForCommands(3, kLimit));
    auto commands = rig.receiver.Commands();
    for (size_t i : {0, 1}) {
        ASSERT_TRUE(commands[i].repliedAt) << commands[i].text;
        EXPECT_GE(commands[i + 1].at, *commands[i].repliedAt) << commands[i].text;
    }
    // The 80 ms gap shows the reader waited for the late reply rather than moving on.
    EXPECT_GE(commands[2].at - commands[1].at, 80ms) << "$JOFF,OTHER waited for its late reply";

    // The three commands left without a completing reply must each wait out their full time-out on
    // the injected tick: 5000 for the plain ones and 30000 for the save command.
    const struct {
        const char* text;
        uint32_t timeoutMs;
    } waits[] = {
        {"$JAIR,AUTO", 5000},
        {"$JMASK,5.0", 5000},
        {"$JSAVE", 30000},
    };
    // The number of commands the peer has received so far.
    size_t sent = 3;
    for (const auto& w : waits) {
        SCOPED_TRACE(w.text);
        ASSERT_EQ(rig.receiver.Commands().back().text, w.text);
        rig.Sync();  // its reply, when it has one, has been read
        tick.Advance(w.timeoutMs);  // at its time-out, not past it
        // Real time for the reader thread to send the next command if it wrongly took the time-out
        // as passed.
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(rig.receiver.Commands().size(), sent) << "the next command went out too early";
        // One more tick puts the elapsed time past the time-out and releases the next command.
        tick.Advance(1);
        ASSERT_TRUE(rig.receiver.WaitForCommands(++sent, kLimit));
    }

    ASSERT_TRUE(WaitFor([&] { return rig.reader->IsConfigured(); }));
    commands = rig.receiver.Commands();
    // Nine commands in all: three head commands, the mask, three save and block-rate commands and
    // two WAAS commands.
    ASSERT_EQ(commands.size(), 9u);
    // From $JBIN,1,20 at index 5 onward the replies are ordinary, so each command follows its
    // predecessor's reply.
    for (size_t i = 5; i + 1 < commands.size(); ++i) {
        ASSERT_TRUE(commands[i].repliedAt) << commands[i].text;
        EXPECT_GE(commands[i + 1].at, *commands[i].repliedAt) << commands[i].text;
    }
}

TEST(GpsReaderOnPeer, BadBlocksAreDroppedAndTheNextGoodOneIsTaken)
{
    // The receiver streams positions at 50 Hz; broken blocks go in between, each followed by a
    // marker block. Every position and every marker must arrive, and nothing else.
    peers::ReceiverPeer::Options options;
    // Positions at 50 Hz and no id-2 stream, so every id-2 block that arrives is one of the test's
    // markers.
    options.output = {.bin1Hz = 50, .bin2Hz = 0};
    Rig rig(options);
    rig.Start(Unconfigured());

    auto payload = [](size_t n, uint8_t fill) { return Bytes(n, fill); };
    auto lastByte = [](Bytes b, uint8_t last) {
        b.back() = last;
        return b;
    };
    const Bytes dollarSum(37, 0xFF);  // its sum's high byte is '$'
    // Bytes that look like a reply start, line ends and another block's start inside a payload.
    const Bytes withControls = {'$', '>', '\r', '\n', '$', 'B', 'I', 'N', '\r', '$', '\n', 0};
    // Each row is a run the reader must throw away: a wrong last byte, ids 3, 4 and 97, a block of
    // 503 + 10 = 513 bytes, an over-long block ending in '$', and a pseudo-random run.
    const struct {
        const char* name;
        Bytes bytes;
    } broken[] = {
        {"bad sum", lastByte(GpsBinBlock::Encode(2, payload(20, 1)), 0x7F)},
        {"unknown id", GpsBinBlock::EncodeLine(3, payload(20, 1))},
        {"unknown id, '$' in its sum", GpsBinBlock::EncodeLine(4, dollarSum)},
        {"id 97", GpsBinBlock::EncodeLine(97, payload(20, 1))},
        {"513 bytes", GpsBinBlock::EncodeLine(2, payload(503, 1))},
        {"600 bytes ending in '$'", lastByte(GpsBinBlock::Encode(2, payload(590, 1)), '$')},
        {"garbage", [] {
             Bytes g(300);
             for (size_t i = 0; i < g.size(); ++i)
                 g[i] = static_cast<uint8_t>(i * 37 + 11);
             return g;
         }()},
    };
    std::vector<Bytes> markers;
    // Waits for a fresh position before each run, so the junk lands between live blocks. A marker
    // named after the case follows it.
    for (const auto& b : broken) {
        const uint32_t before = rig.receiver.Bin1Count();
        ASSERT_TRUE(WaitFor([&] { return rig.receiver.Bin1Count() > before; }));
        rig.receiver.SendRaw(b.bytes);
        markers.push_back(GpsBinBlock::Encode(2, Bytes(b.name, b.name + std::strlen(b.name))));
        rig.receiver.SendBlock(2, Bytes(b.name, b.name + std::strlen(b.name)));
    }
    // A payload holding '$', CR and LF is a block like any other.
    markers.push_back(GpsBinBlock::Encode(2, withControls));
    rig.receiver.SendBlock(2, withControls);

    // Waits until as many id-2 blocks as markers have arrived. Byte 4 is the block id in the form
    // the handler receives.
    ASSERT_TRUE(rig.receiver.WaitUntilSent(kLimit));
    ASSERT_TRUE(rig.seen.WaitForBlocks([&](const std::vector<Bytes>& blocks) {
        size_t marked = 0;
        for (const Bytes& b : blocks)
            marked += b.size() > 4 && b[4] == 2;
        return marked >= markers.size();
    }));
    // Streaming stops before Sync, so Bin1Count no longer grows while the counts are compared.
    rig.receiver.SetStreaming(false);
    rig.Sync();

    // The lock is held from here on, since the reader thread may still call the handlers.
    std::lock_guard lock(rig.seen.mutex);
    std::vector<Bytes> got;
    size_t positions = 0;
    double lastTimeOfWeek = 0;
    for (const Bytes& b : rig.seen.blocks) {
        ASSERT_GT(b.size(), 4u);
        if (b[4] == 2) {
            got.push_back(b);
            continue;
        }
        // Every block that is not a marker must be a whole position block: its payload plus 10
        // bytes.
        ASSERT_EQ(b.size(), GpsBinBlock::kBin1PayloadSize + 10);
        double timeOfWeek;
        // The time of week sits at byte 12. Strictly rising values show no position was repeated
        // or reordered around the junk.
        std::memcpy(&timeOfWeek, &b[8 + 4], sizeof timeOfWeek);
        EXPECT_GT(timeOfWeek, lastTimeOfWeek);
        lastTimeOfWeek = timeOfWeek;
        ++positions;
    }
    EXPECT_EQ(got, markers);
    // Every position the peer sent arrived. No dropped bytes shows the peer never had to discard
    // output.
    EXPECT_EQ(positions, rig.receiver.Bin1Count());
    EXPECT_EQ(rig.receiver.DroppedBytes(), 0u);
    // Nothing in the blocks passed for a reply.
    EXPECT_EQ(rig.seen.replies, std::vector<std::string>{"$> SYNC"});
}

TEST(GpsReaderOnPeer, ReadsEverythingWhileTheReceiverSettles)
{
    // A receiver talking twice as fast as a 57600-baud line could: for two seconds every byte
    // is read during the settle time, and nothing piles up until the peer has to drop output.
    peers::ReceiverPeer::Options options;
    // At these rates the peer produces more than a 57600-baud line could carry.
    options.output = {.bin1Hz = 200, .bin2Hz = 5, .ggaHz = 20, .vtgHz = 20, .rmcHz = 20};
    Rig rig(options);
    CGPSDataReader::Timing timing = Fast();
    // A 60 s settle time puts the whole run inside the settle wait.
    timing.settleMs = 60000;
    rig.Start(timing);
    // 400 positions at 200 Hz is two seconds.
    ASSERT_TRUE(WaitFor([&] { return rig.receiver.Bin1Count() >= 400; }));
    rig.receiver.SetStreaming(false);
    rig.Sync();
    // Still at step 1 with no commands sent: reading went on while the configuration stayed held.
    EXPECT_EQ(rig.reader->GetConfigStep(), 1);
    EXPECT_TRUE(rig.receiver.Commands().empty());
    EXPECT_EQ(rig.receiver.DroppedBytes(), 0u);
    std::lock_guard lock(rig.seen.mutex);
    size_t positions = 0;
    for (const Bytes& b : rig.seen.blocks) {
        ASSERT_GT(b.size(), 4u);
        positions += b[4] == 1;
    }
    EXPECT_EQ(positions, rig.receiver.Bin1Count());
}

TEST(GpsReaderOnPeer, TakesLinesOf511CharactersAndRefuses512)
{
    Rig rig;
    rig.Start(Unconfigured());
    // Reply lines, so the reply handlers see them.
    const std::string l511 = "$> " + std::string(508, 'x');
    // "$> " plus 508 characters is 511. The second line is one character longer.
    const std::string l512 = "$> " + std::string(509, 'y');
    rig.receiver.SendLine(l511);
    rig.receiver.SendLine(l512);
    rig.Sync("$> end");
    std::lock_guard lock(rig.seen.mutex);
    // The 512-character line is dropped whole, and nothing of it joins the line after.
    EXPECT_EQ(rig.seen.replies, (std::vector<std::string>{l511, "$> end"}));
}

TEST(GpsReaderOnPeer, EchoesGgaVtgAndRmcToTheAuxiliaryPort)
{
    peers::ReceiverPeer aux(Quiet());  // records what the auxiliary port sends
    // The aux peer is mapped to COM4 before the port is opened. OpenAuxPort returns 0 on success.
    peers::ComMapping com4(4, aux.DevicePath());
    Rig rig;
    rig.Start(Unconfigured());
    ASSERT_EQ(theApp.OpenAuxPort(), 0);

    const peers::Bin1Fix fix;
    const std::string gga = peers::GgaSentence(fix, 8, 0.9);
    const std::string vtg = peers::VtgSentence(fix);
    const std::string rmc = peers::RmcSentence(fix);
    const std::string gsa = peers::NmeaSentence("GPGSA,A,3,,,,,,,,,,,,,1.5,0.9,1.2");
    // Each step sets the aux device and open flag, then sends a stream. Another device, or an open
    // flag of 0, echoes nothing. With NMEA output open, only GGA, VTG and RMC pass: GSA, a reply
    // line and "$GPGGAX" do not.
    const struct {
        const char* name;
        int device;
        int open;
        std::string stream;
    } steps[] = {
        {"another device on the port", AUXPORT_ALTIVEX, 1, gga + vtg + rmc},
        {"echo switched off", AUXPORT_NMEA_OUTPUT, 0, gga + vtg + rmc},
        {"NMEA output", AUXPORT_NMEA_OUTPUT, 1, gga + gsa + vtg + "$>\r\n" + rmc + "$GPGGAX,1\r\n"},
    };
    for (const auto& s : steps) {
        theApp.m_auxPortDevice = s.device;
        theApp.m_auxPortOpen = s.open;
        rig.receiver.SendRaw(s.stream);
        // A block marker rather than a line, so the sync itself is never echoed.
        rig.SyncBlock();
    }
    // Only the last step's three sentences, each with its CR LF.
    const std::string echoed = gga + vtg + rmc;
    ASSERT_TRUE(aux.WaitForReceived(echoed.size(), kLimit));
    // One more GGA after the sync shows nothing from an earlier step was still on its way: the aux
    // port holds exactly the expected text.
    rig.receiver.SendRaw(gga);
    rig.SyncBlock();
    ASSERT_TRUE(aux.WaitForReceived(echoed.size() + gga.size(), kLimit));
    EXPECT_EQ(aux.Received(), echoed + gga);
}

TEST(GpsReaderOnPeer, CaptureKeepsTheLastLineThatIsNeitherGgaNorVtg)
{
    Rig rig;
    rig.Start(Unconfigured());
    const peers::Bin1Fix fix;
    const std::string gga = peers::GgaSentence(fix, 8, 0.9);
    const std::string vtg = peers::VtgSentence(fix);
    const std::string rmc = peers::RmcSentence(fix);
    enum Action { kNone, kCaptureOn, kCaptureOff, kClear };
    const struct {
        const char* name;
        Action action;
        std::string stream;
        // The text GetReplyText should return after the step's stream. The "after a clear" row
        // shows a line ending in LF alone is kept with CR LF.
        std::string captured;
    } steps[] = {
        {"capture off", kNone, "$>\r\n" + rmc, ""},
        {"capture on", kCaptureOn, "$>JAPP,WAAS\r\n", "$>JAPP,WAAS\r\n"},
        {"GGA and VTG are not captured", kNone, gga + vtg, "$>JAPP,WAAS\r\n"},
        {"RMC is", kNone, rmc + gga, rmc},
        {"the last of several", kNone, "$>1\r\n$PXYZ,2\r\n" + vtg, "$PXYZ,2\r\n"},
        {"cleared", kClear, "", ""},
        {"after a clear", kNone, "$> Save Complete\n", "$> Save Complete\r\n"},
        {"switching on clears", kCaptureOn, gga, ""},
        {"switching off clears and stops", kCaptureOff, "$>\r\n", ""},
    };
    for (const auto& s : steps) {
        // Applied before the stream. The rows show both switching on and switching off empty the
        // captured text.
        if (s.action == kCaptureOn || s.action == kCaptureOff)
            rig.reader->SetReplyCapture(s.action == kCaptureOn);
        if (s.action == kClear)
            rig.reader->ClearReply();
        rig.receiver.SendRaw(s.stream);
        // A block marker, since a reply-line marker would itself be captured.
        rig.SyncBlock();
        EXPECT_EQ(rig.reader->GetReplyText(), s.captured) << s.name;
    }
}

TEST(GpsReaderOnPeer, StoppingDoesNotSitOutTheOpenRetryOrTheSettleWait)
{
    // Each case puts the reader inside a two-minute wait: the open retry with no port, or the
    // settle time with one. `waiting` tells when it is there.
    const struct {
        const char* name;
        bool port;
        CGPSDataReader::Timing timing;
        std::function<bool(const CGPSDataReader&)> waiting;
    } cases[] = {
        {"no port", false, [] {
             CGPSDataReader::Timing t;
             t.openRetryMs = 120000;
             return t;
         }(),
         [](const CGPSDataReader& r) { return r.GetPortError() == CGPSDataReader::kPortUnavailable; }},
        {"settling", true, [] {
             CGPSDataReader::Timing t;
             t.settleMs = 120000;
             return t;
         }(),
         [](const CGPSDataReader& r) { return r.GetConfigStep() == 1; }},
    };
    for (const auto& c : cases) {
        peers::ReceiverPeer receiver(Quiet());
        // The path does not exist, so every open fails.
        peers::ComMapping com2(2, c.port ? receiver.DevicePath() : "/nonexistent/velmora-tty");
        auto reader = CreateGpsReader();
        reader->SetTiming(c.timing);
        ASSERT_TRUE(reader->StartThread());
        ASSERT_TRUE(WaitFor([&] { return c.waiting(*reader); })) << c.name;
        const auto stopping = Clock::now();
        reader->StopThread();
        // Well under the two minutes, so the stop cut the wait short.
        EXPECT_LT(Clock::now() - stopping, 60s) << c.name << ": the stop waited out the two-minute wait";
        EXPECT_FALSE(reader->IsThreadRunning());
    }
}

TEST(GpsReaderOnPeer, APortThatAppearsLaterIsOpenedAndItsErrorCleared)
{
    peers::ReceiverPeer receiver(Quiet());
    auto reader = CreateGpsReader();
    {
        // The mapping exists only inside this block. COM2 leads nowhere until the real mapping is
        // made below.
        peers::ComMapping missing(2, "/nonexistent/velmora-tty");
        reader->SetTiming(Fast());
        ASSERT_TRUE(reader->StartThread());
        ASSERT_TRUE(WaitFor([&] { return reader->GetPortError() == CGPSDataReader::kPortUnavailable; }));
        EXPECT_FALSE(reader->IsPortOpen());
        // Commands wait in the ring meanwhile.
        EXPECT_TRUE(reader->EnqueueCommand(std::make_unique<CGPSCommand>(reader.get(), "$JSHOW\r\n", 5000)));
    }
    // The reader's next open retry, every 10 ms under Fast, finds the receiver.
    peers::ComMapping com2(2, receiver.DevicePath());
    ASSERT_TRUE(WaitFor([&] { return reader->IsPortOpen(); }));
    ASSERT_TRUE(WaitFor([&] { return reader->IsConfigured(); }));
    EXPECT_EQ(reader->GetPortError(), CGPSDataReader::kPortOk);
    EXPECT_EQ(theApp.GetGpsPortName(), "COM2");
    // The configuration flushed the early command: the receiver hears the list alone.
    ASSERT_FALSE(receiver.Commands().empty());
    EXPECT_EQ(receiver.Commands().front().text, "$JOFF");
    // Nine commands, the configuration list alone, so the $JSHOW queued while the port was missing
    // never reached the peer.
    EXPECT_EQ(receiver.Commands().size(), 9u);
    reader.reset();
    // There is no Rig here, so the port name is cleared by hand.
    theApp.SetGpsPortName("");
}

TEST(GpsReaderOnPeer, AReceiverThatGoesAwayClosesThePortAndIsTakenBackWhenItReturns)
{
    // A unique_ptr, so the first receiver can hang up and its mapping can be replaced.
    auto first = std::make_unique<peers::ReceiverPeer>(Quiet());
    peers::ReceiverPeer second(Quiet());
    auto com2 = std::make_unique<peers::ComMapping>(2, first->DevicePath());
    auto reader = CreateGpsReader();
    CGPSDataReader::Timing timing = Unconfigured();
    // A 50 ms open retry so the port is taken back quickly.
    timing.openRetryMs = 50;
    reader->SetTiming(timing);
    Seen seen;
    reader->AddBinaryHandler(&Seen::OnBlock, 2, &seen);
    ASSERT_TRUE(reader->StartThread());
    ASSERT_TRUE(WaitFor([&] { return reader->IsPortOpen(); }));

    // Unplugged: the read fails, the port closes itself and the reader reports it missing.
    first->HangUp();
    ASSERT_TRUE(WaitFor([&] {
        return !reader->IsPortOpen() && reader->GetPortError() == CGPSDataReader::kPortUnavailable;
    }));

    // Plugged in again (here: the port now leads to another receiver), never to the machine's
    // own port in between.
    com2 = std::make_unique<peers::ComMapping>(2, second.DevicePath());
    // The port opens a moment before the reader takes back its error: wait for both.
    ASSERT_TRUE(WaitFor([&] { return reader->IsPortOpen() && reader->GetPortError() == CGPSDataReader::kPortOk; }))
        << "open " << reader->IsPortOpen() << ", error " << reader->GetPortError();
    const Bytes marker = {'b', 'a', 'c', 'k'};
    // A block from the second receiver shows reading resumed on the new connection.
    second.SendBlock(2, marker);
    ASSERT_TRUE(seen.WaitForBlocks([&](const std::vector<Bytes>& blocks) {
        return !blocks.empty() && blocks.back() == GpsBinBlock::Encode(2, marker);
    }));
    reader.reset();
}

TEST(GpsReaderOnPeer, APortThatOpensButFailsItsReadsIsRetriedAtTheOpenRate)
{
    // A device that is there but does not read (a driver in trouble): each read fails at once.
    class BrokenPort : public CGPSPortObj {
    public:
        bool Open() override
        {
            m_isOpen = 1;
            return true;
        }
        size_t Read(std::span<uint8_t>) override
        {
            ++reads;
            m_isOpen = 0;
            m_lastError = kReadFailed;
            return 0;
        }
        bool Write(const uint8_t*, size_t) override { return true; }
        std::atomic<uint64_t> reads{0};
    };
    class BrokenReader : public CGPSDataReader {
    public:
        // The reader builds a BrokenPort. `broken` is a plain pointer for the read counter, while
        // the reader's m_port owns the port.
        void CreatePort() override
        {
            auto port = std::make_unique<BrokenPort>();
            broken = port.get();
            m_port = std::move(port);
        }
        BrokenPort* broken = nullptr;
    };
    BrokenReader reader;
    reader.CreatePort();
    CGPSDataReader::Timing timing = Unconfigured();
    // With a two-minute open retry, a second read within the 50 ms below would mean the reader
    // reopened without waiting.
    timing.openRetryMs = 120000;
    reader.SetTiming(timing);
    ASSERT_TRUE(reader.StartThread());
    ASSERT_TRUE(WaitFor([&] { return reader.broken->reads >= 1; }));
    ASSERT_TRUE(WaitFor([&] { return reader.GetPortError() == CGPSDataReader::kPortUnavailable; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(reader.broken->reads, 1u) << "the reader spun on a failing port";
    reader.StopThread();  // ends the wait at once
}

TEST(GpsReaderOnPeer, ForcedBaudChangeSendsAtEachRateAndEndsAt57600)
{
    // Each step ends by its time-out alone. The tick count moves only once the receiver has
    // heard a step, so the rate a step is heard at is the one it was sent at.
    InjectedTick tick;
    Rig rig;
    rig.Start(Fast());
    ASSERT_TRUE(WaitFor([&] { return rig.reader->IsConfigured(); }));
    // The count after configuration. The forced steps are indexed from here.
    const size_t configured = rig.receiver.Commands().size();

    rig.reader->ForceReceiverBaud();
    // ForceReceiverBaud only queues the change, so the phase is kPhaseQueued right after the call.
    EXPECT_EQ(rig.reader->GetPhase(), CGPSDataReader::kPhaseQueued);
    // The steps go out at these rates in order, each carrying 57600 as its target.
    const uint32_t rates[] = {4800, 9600, 19200, 38400, 57600, 115200};
    for (size_t i = 0; i < std::size(rates); ++i) {
        ASSERT_TRUE(rig.receiver.WaitForCommands(configured + i + 1, kLimit)) << i;
        const peers::ReceivedCommand step = rig.receiver.Commands()[configured + i];
        EXPECT_EQ(step.text, "$JBAUD,57600");
        EXPECT_EQ(step.baud, rates[i]);
        // Moving past forceBaudTimeoutMs ends the step. Only then does the next one go out, at the
        // next rate.
        tick.Advance(rig.reader->GetTiming().forceBaudTimeoutMs + 1);
    }
    ASSERT_TRUE(WaitFor([&] { return rig.reader->IsConfigured(); }));
    // The rate the port is left at, as the next command shows.
    rig.reader->EnqueueCommand(std::make_unique<CGPSCommand>(rig.reader.get(), "$JSHOW\r\n", 5000));
    ASSERT_TRUE(rig.receiver.WaitForCommands(configured + 7, kLimit));
    const peers::ReceivedCommand after = rig.receiver.Commands()[configured + 6];
    EXPECT_EQ(after.text, "$JSHOW");
    EXPECT_EQ(after.baud, 57600u);
    EXPECT_EQ(rig.reader->GetPortError(), CGPSDataReader::kPortOk);
}

TEST(GpsReaderOnPeer, ForcedBaudChangeWantsAnOpenPort)
{
    auto reader = CreateGpsReader();
    // No thread ran and no port is open, so the call sets kPortUnavailable instead of queuing.
    reader->ForceReceiverBaud();
    EXPECT_EQ(reader->GetPortError(), CGPSDataReader::kPortUnavailable);
}

TEST(GpsReaderOnPeer, QfixStartReadsTheReceiversAnswer)
{
    // A refusal sets kQfixRefused. "Not Enough Stable", answered once through `.times = 1`, leads
    // to a second $JRAD,3 and then OK.
    const struct {
        const char* name;
        std::vector<peers::CommandRule> rules;
        int portError;
        size_t starts;
    } cases[] = {
        {"started", {{.match = "$JRAD,3", .replies = {"$>JRAD,3,OK"}}}, CGPSDataReader::kPortOk, 1},
        {"not subscribed", {{.match = "$JRAD,3", .replies = {"$>JRAD,3,FAILED,Not,Subscribed"}}},
         CGPSDataReader::kQfixRefused, 1},
        {"not yet stable, then started",
         {{.match = "$JRAD,3", .replies = {"$>JRAD,3,FAILED Not Enough Stable"}, .times = 1},
          {.match = "$JRAD,3", .replies = {"$>JRAD,3,OK"}}},
         CGPSDataReader::kPortOk, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (const auto& rule : c.rules)
            rig.receiver.AddRule(rule);
        rig.Start(Fast());
        ASSERT_TRUE(WaitFor([&] { return rig.reader->IsConfigured(); }));
        rig.reader->EnqueueCommand(std::make_unique<CGPSInitQfix>(rig.reader.get(), 5000));
        ASSERT_TRUE(WaitFor([&] { return rig.reader->IsConfigured(); }));
        EXPECT_EQ(rig.reader->GetPortError(), c.portError);
        size_t starts = 0;
        for (const auto& command : rig.receiver.Commands())
            starts += command.text == "$JRAD,3";
        EXPECT_EQ(starts, c.starts);
    }
}

TEST(GpsReaderOnPeer, AWaiterSeesTheReplyAfterTheReaderHasDeletedTheCommand)
{
    Rig rig;
    // The 20 ms delay keeps the command in the reader for a while before its reply arrives.
    rig.receiver.AddRule({.match = "$JSHOW", .replies = {"$>"}, .delay = 20ms});
    rig.Start(Fast());
    ASSERT_TRUE(WaitFor([&] { return rig.reader->IsConfigured(); }));
    auto command = std::make_unique<CGPSCommand>(rig.reader.get(), "$JSHOW\r\n", 5000);
    // The test keeps the event before handing the command to the reader, which deletes it once
    // done.
    const std::shared_ptr<CEvent> reply = command->GetReplyEvent();
    ASSERT_TRUE(rig.reader->EnqueueCommand(std::move(command)));
    // Phase 4 again: the command was done and deleted.
    ASSERT_TRUE(WaitFor([&] { return rig.reader->IsConfigured(); }));
    // The event was set, though its command is gone.
    EXPECT_EQ(WaitForSingleObject(*reply, 0), WAIT_OBJECT_0);
}

}  // namespace
