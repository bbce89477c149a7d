// The GPS reader's command ring, phases and handler lists, on a reader whose thread is not
// running: the test takes the reader thread's part.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/CGPSCommand.h"
#include "devices/CGPSDataReader.h"
#include "devices/CGPSSerialPort.h"

namespace {

// Counts what happens to the commands of one test.
struct Ledger {
    // finished collects command texts in the order Finish ran, and deleted counts destructor
    // calls. Together they show which commands were finished, dropped, or both.
    std::vector<std::string> finished;
    int deleted = 0;
};

class CountedCommand : public CGPSCommand {
public:
    // Every command here uses the same 5000 for the base constructor's third argument.
    CountedCommand(CGPSDataReader* reader, std::string text, Ledger& ledger)
        : CGPSCommand(reader, std::move(text), 5000), m_ledger(ledger)
    {
    }
    ~CountedCommand() override { ++m_ledger.deleted; }
    // Finish records the text only and does not call the base Finish.
    void Finish() override { m_ledger.finished.push_back(GetText()); }

private:
    Ledger& m_ledger;
};

// Reaches the reader thread's steps.
class ReaderProbe : public CGPSDataReader {
public:
    // FlushCommands, NextCommand and the current command are exposed, so the test can take the
    // reader thread's steps by hand.
    ReaderProbe() { CreatePort(); }
    using CGPSDataReader::FlushCommands;
    using CGPSDataReader::NextCommand;
    // Current() is null when no command has been taken or the ring has run empty.
    const CGPSCommand* Current() const { return m_current.get(); }
};

class GpsReaderRing : public ::testing::Test {
protected:
    bool Enqueue(const std::string& text)
    {
        // The reader takes ownership of the command. The result says whether the command was
        // accepted.
        return m_reader->EnqueueCommand(std::make_unique<CountedCommand>(m_reader.get(), text, m_ledger));
    }

    Ledger m_ledger;
    std::unique_ptr<ReaderProbe> m_reader = std::make_unique<ReaderProbe>();
};

// The numbers work out like this. 49 commands are accepted. The 50th is refused and deleted at
// once without Finish. After $J0 is taken one more fits, and a second refusal is deleted. Taking
// $J1 to $J49 and then failing once finishes all 50 that ran. Deleted is 50 + 2 refused = 52.
TEST_F(GpsReaderRing, Holds49CommandsAndDeletesARefusedOne)
{
    for (int i = 0; i < 49; ++i)
        ASSERT_TRUE(Enqueue("$J" + std::to_string(i))) << i;
    EXPECT_FALSE(Enqueue("$Jrefused"));
    EXPECT_EQ(m_ledger.deleted, 1);
    EXPECT_TRUE(m_ledger.finished.empty());
    EXPECT_FALSE(m_reader->EnqueueCommand(nullptr));

    // Taken in order; each taken slot makes room for one more.
    ASSERT_TRUE(m_reader->NextCommand());
    EXPECT_EQ(m_reader->Current()->GetText(), "$J0");
    EXPECT_TRUE(Enqueue("$J49"));
    EXPECT_FALSE(Enqueue("$Jrefused"));
    for (int i = 1; i <= 49; ++i) {
        ASSERT_TRUE(m_reader->NextCommand()) << i;
        EXPECT_EQ(m_reader->Current()->GetText(), "$J" + std::to_string(i));
    }
    EXPECT_FALSE(m_reader->NextCommand());
    EXPECT_EQ(m_reader->Current(), nullptr);
    EXPECT_EQ(m_ledger.finished.size(), 50u);
    EXPECT_EQ(m_ledger.deleted, 52);
}

TEST_F(GpsReaderRing, FlushFinishesAndDeletesEveryWaitingCommand)
{
    Enqueue("$JA");
    m_reader->NextCommand();
    Enqueue("$JB");
    Enqueue("$JC");
    // Flush finishes the current command and then the waiting ones, in order, and deletes each:
    // three finished, three deleted, none current.
    m_reader->FlushCommands();
    EXPECT_EQ(m_ledger.finished, (std::vector<std::string>{"$JA", "$JB", "$JC"}));
    EXPECT_EQ(m_ledger.deleted, 3);
    EXPECT_EQ(m_reader->Current(), nullptr);
}

TEST_F(GpsReaderRing, DestructionFinishesTheWaitingAndDeletesTheCurrent)
{
    Enqueue("$JA");
    m_reader->NextCommand();
    Enqueue("$JB");
    Enqueue("$JC");
    // On destruction the two waiting commands are finished. The current one, $JA, is deleted
    // without Finish, so three are deleted in all.
    m_reader.reset();
    EXPECT_EQ(m_ledger.finished, (std::vector<std::string>{"$JB", "$JC"}));
    EXPECT_EQ(m_ledger.deleted, 3);
}

TEST_F(GpsReaderRing, PhaseFollowsTheQueueOnceConfigured)
{
    const struct {
        const char* name;
        int step;
        int phase;
        int afterEnqueue;
        int afterRunningEmpty;
    } cases[] = {
        // After the configuration: busy while commands wait, ready when the ring runs empty.
        {"configured, ready", 2, CGPSDataReader::kPhaseReady, CGPSDataReader::kPhaseQueued, CGPSDataReader::kPhaseReady},
        {"configured, busy", 2, CGPSDataReader::kPhaseQueued, CGPSDataReader::kPhaseQueued, CGPSDataReader::kPhaseReady},
        // A configuration still to come (start-up, or a restart) is not skipped by a command.
        {"restart pending", 2, CGPSDataReader::kPhaseConfiguring, CGPSDataReader::kPhaseConfiguring,
         CGPSDataReader::kPhaseConfiguring},
        {"settling", 1, CGPSDataReader::kPhaseConfiguring, CGPSDataReader::kPhaseConfiguring,
         CGPSDataReader::kPhaseConfiguring},
    };
    // Each case sets a step and phase, enqueues one command and drains the ring. The phase follows
    // the queue only at step 2 and when not Configuring. IsConfigured must be true exactly when
    // the drain ends Ready.
    for (const auto& c : cases) {
        ReaderProbe reader;
        reader.SetConfigStep(c.step);
        reader.SetPhase(c.phase);
        // The reader owns this plain command; no ledger counts it.
        reader.EnqueueCommand(std::make_unique<CGPSCommand>(&reader, "$JOFF\r\n", 5000));
        EXPECT_EQ(reader.GetPhase(), c.afterEnqueue) << c.name;
        while (reader.NextCommand()) {
        }
        EXPECT_EQ(reader.GetPhase(), c.afterRunningEmpty) << c.name;
        EXPECT_EQ(reader.IsConfigured(), c.afterRunningEmpty == CGPSDataReader::kPhaseReady) << c.name;
    }
}

// Other does the same as Handler but is a different function pointer. Removal can then be shown to
// match the (handler, context) pair rather than the context alone.
struct Calls {
    std::vector<std::string> lines;
    static void Handler(const char* line, void* context) { static_cast<Calls*>(context)->lines.emplace_back(line); }
    static void Other(const char* line, void* context) { Handler(line, context); }
};

TEST(GpsReaderLists, ReplyLinesReachTheListOfTheirFirstToken)
{
    auto reader = CreateGpsReader();
    Calls prompt, show, app, baud, rad, all;
    ASSERT_TRUE(reader->AddReplyHandler(&Calls::Handler, CGPSDataReader::kReplyPrompt, &prompt));
    ASSERT_TRUE(reader->AddReplyHandler(&Calls::Handler, CGPSDataReader::kReplyShow, &show));
    ASSERT_TRUE(reader->AddReplyHandler(&Calls::Handler, CGPSDataReader::kReplyApp, &app));
    ASSERT_TRUE(reader->AddReplyHandler(&Calls::Handler, CGPSDataReader::kReplyBaud, &baud));
    ASSERT_TRUE(reader->AddReplyHandler(&Calls::Handler, CGPSDataReader::kReplyRad, &rad));
    ASSERT_TRUE(reader->AddReplyHandler(&Calls::Handler, CGPSDataReader::kAllReplyLists, &all));
    // 6 and -1 lie outside the reply lists, and a null handler is refused for any list.
    EXPECT_FALSE(reader->AddReplyHandler(&Calls::Handler, 6, &all));
    EXPECT_FALSE(reader->AddReplyHandler(&Calls::Handler, -1, &all));
    EXPECT_FALSE(reader->AddReplyHandler(nullptr, 0, &all));

    // A line must start "$>" and its first token must match the whole word, ending at a space or a
    // comma. "$>JSHOWX" and "$>JUNK" reach no list, not even the list of all. "$GPGGA,1" is no
    // reply.
    const std::string stream =
        "$>\r\n$> Save Complete\r\n$>JSHOW,x\r\n$>JAPP WAAS\r\n$>JBAUD,57600\r\n$>JRAD,3,OK\r\n"
        "$>JUNK\r\n$GPGGA,1\r\n$>JSHOWX\r\n";
    for (char ch : stream)
        reader->SplitByte(static_cast<uint8_t>(ch));

    EXPECT_EQ(prompt.lines, (std::vector<std::string>{"$>", "$> Save Complete"}));
    EXPECT_EQ(show.lines, std::vector<std::string>{"$>JSHOW,x"});
    EXPECT_EQ(app.lines, std::vector<std::string>{"$>JAPP WAAS"});
    EXPECT_EQ(baud.lines, std::vector<std::string>{"$>JBAUD,57600"});
    EXPECT_EQ(rad.lines, std::vector<std::string>{"$>JRAD,3,OK"});
    EXPECT_EQ(all.lines, (std::vector<std::string>{"$>", "$> Save Complete", "$>JSHOW,x", "$>JAPP WAAS",
                                                   "$>JBAUD,57600", "$>JRAD,3,OK"}));

    // Removal takes out (handler, context) alone.
    reader->AddReplyHandler(&Calls::Other, CGPSDataReader::kReplyPrompt, &all);
    // Only the Handler entry for &all goes. The Other entry added for the prompt list stays.
    // Removing a pair that was never added changes nothing.
    reader->RemoveReplyHandler(&Calls::Handler, CGPSDataReader::kAllReplyLists, &all);
    reader->RemoveReplyHandler(&Calls::Handler, CGPSDataReader::kReplyPrompt, &show);  // not there
    all.lines.clear();
    prompt.lines.clear();
    for (char ch : std::string("$>\r\n$>JRAD,2\r\n"))
        reader->SplitByte(static_cast<uint8_t>(ch));
    // "$>JRAD,2" no longer reaches all, because only the prompt list still calls it.
    EXPECT_EQ(all.lines, std::vector<std::string>{"$>"});  // through Other
    EXPECT_EQ(prompt.lines, std::vector<std::string>{"$>"});
}

TEST(GpsReaderLists, BinaryHandlersAreKeptById)
{
    auto reader = CreateGpsReader();
    // static lets the capture-less lambda reach the counts. Index 1 or 2 is taken from block[4],
    // the low byte of the id.
    static int calls[3];
    auto handler = [](const uint8_t* block, size_t, void* context) {
        ++calls[block[4]];
        EXPECT_EQ(context, nullptr);
    };
    EXPECT_FALSE(reader->AddBinaryHandler(handler, 3, nullptr));
    EXPECT_FALSE(reader->AddBinaryHandler(handler, -1, nullptr));
    EXPECT_FALSE(reader->AddBinaryHandler(nullptr, 1, nullptr));
    ASSERT_TRUE(reader->AddBinaryHandler(handler, 1, nullptr));
    ASSERT_TRUE(reader->AddBinaryHandler(handler, 2, nullptr));
    // The same (handler, id, context) is added twice, so a block of id 2 calls it twice. The
    // single Remove below takes out both, since calls[2] stays at 2.
    ASSERT_TRUE(reader->AddBinaryHandler(handler, 2, nullptr));
    // Each block is an 8-byte header with length 1, a payload byte of 7 and a sum of 7, 0, which
    // the splitter accepts.
    const uint8_t bin1[] = {'$', 'B', 'I', 'N', 1, 0, 1, 0, 7, 7, 0};
    const uint8_t bin2[] = {'$', 'B', 'I', 'N', 2, 0, 1, 0, 7, 7, 0};
    for (uint8_t b : bin1)
        reader->SplitByte(b);
    for (uint8_t b : bin2)
        reader->SplitByte(b);
    EXPECT_EQ(calls[1], 1);
    EXPECT_EQ(calls[2], 2);
    reader->RemoveBinaryHandler(handler, 2, nullptr);
    for (uint8_t b : bin2)
        reader->SplitByte(b);
    EXPECT_EQ(calls[2], 2);
}

TEST(GpsReaderLists, CreateGpsReaderMakesAClosedSerialPortInPhase2)
{
    auto reader = CreateGpsReader();
    // A fresh reader is Configuring at step 0, with a serial port that is not open and no thread
    // running.
    EXPECT_EQ(reader->GetPhase(), CGPSDataReader::kPhaseConfiguring);
    EXPECT_EQ(reader->GetConfigStep(), 0);
    EXPECT_EQ(reader->GetPortError(), CGPSDataReader::kPortOk);
    EXPECT_NE(dynamic_cast<CGPSSerialPort*>(reader->GetPort()), nullptr);
    EXPECT_FALSE(reader->IsPortOpen());
    EXPECT_FALSE(reader->IsConfigured());
    EXPECT_FALSE(reader->IsThreadRunning());
}

}  // namespace
