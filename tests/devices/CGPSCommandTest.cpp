// The receiver commands: which replies complete which command, their time-outs on the tick
// count, and what the q-Fix start and the forced baud change do besides.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/CVelmoraApp.h"
#include "devices/CGPSAppComm.h"
#include "devices/CGPSBaudComm.h"
#include "devices/CGPSCommand.h"
#include "devices/CGPSDataReader.h"
#include "devices/CGPSForceBaudComm.h"
#include "devices/CGPSInitQfix.h"
#include "devices/CGPSSaveComm.h"
#include "platform/kernel/SysTime.h"

namespace {

// The tick value FakeTick hands back. The fixture installs FakeTick as the tick source, so a test
// moves time by assigning to this.
uint32_t g_tick = 0;
uint32_t FakeTick()
{
    return g_tick;
}

// Commands of a reader that is never started, on a tick count the test moves.
class GpsCommand : public ::testing::Test {
protected:
    // The port is named "COM2" before any command is built, because a command picks its time-out
    // from the port name when it is constructed (see the time-out test). The tick starts at 1000.
    GpsCommand()
    {
        theApp.SetGpsPortName("COM2");
        plat::SetTickSource(&FakeTick);
        g_tick = 1000;
    }
    // Puts back the default tick source and clears the port name, so no later test inherits
    // either.
    ~GpsCommand() override
    {
        plat::SetTickSource(nullptr);
        theApp.SetGpsPortName("");
    }
    // Polls the reply event with a zero wait. It is true only if the event is already set and
    // never blocks.
    static bool Signalled(const CGPSCommand& command)
    {
        return WaitForSingleObject(*command.GetReplyEvent(), 0) == WAIT_OBJECT_0;
    }

    // The reader's thread is never started. Replies reach a command only through the CheckReply
    // calls the tests make themselves.
    std::unique_ptr<CGPSDataReader> m_reader = CreateGpsReader();
};

TEST_F(GpsCommand, EachKindIsCompletedByItsOwnReply)
{
    // Factories rather than shared commands: each case needs a fresh command, since a completed
    // one stays signalled.
    auto plain = [&] { return std::make_unique<CGPSCommand>(m_reader.get(), "$JOFF\r\n", 5000); };
    auto save = [&] { return std::make_unique<CGPSSaveComm>(m_reader.get(), 30000); };
    auto app = [&] { return std::make_unique<CGPSAppComm>(m_reader.get(), "$JAPP\r\n", 5000); };
    auto baud = [&] { return std::make_unique<CGPSBaudComm>(m_reader.get(), "$JBAUD,19200\r\n", 5000, 19200, true); };
    auto qfix = [&] { return std::make_unique<CGPSInitQfix>(m_reader.get(), 5000); };
    using Make = std::function<std::unique_ptr<CGPSCommand>()>;
    // Each row feeds one line to a new command of its kind and expects both the event and IsDone
    // to equal `completes`. The rows show these rules. A save command accepts "Save" and
    // "Complete" split by spaces, commas or tabs, but not in lower case or alone. A baud command
    // needs its own rate followed by something more. q-Fix needs "JRAD,3" and an OK or a FAILED
    // reason.
    const struct {
        const char* kind;
        Make make;
        const char* line;
        bool completes;
    } cases[] = {
        {"plain", plain, "$>", true},
        {"plain", plain, "$>,anything after", true},
        {"plain", plain, "$> Save Complete", false},  // first comma token is "$> Save Complete"
        {"plain", plain, "$>JSHOW,ASC", false},
        {"save", save, "$> Save Complete", true},
        {"save", save, "$>,Save,Complete", true},
        {"save", save, "$>\tSave  Complete\tnow", true},
        {"save", save, "$>", false},
        {"save", save, "$> Save", false},
        {"save", save, "$> save complete", false},
        {"app", app, "$>", false},
        {"app", app, "$>JAPP,WAAS", false},
        {"baud", baud, "$> JBAUD 19200", true},
        {"baud", baud, "$>JBAUD,19200,OTHER", true},
        {"baud", baud, "$>JBAUD,19200", false},
        {"baud", baud, "$> JBAUD 57600", false},
        {"q-Fix", qfix, "$>JRAD,3,OK", true},
        {"q-Fix", qfix, "$>JRAD,3,FAILED,Not,Subscribed", true},
        {"q-Fix", qfix, "$>JRAD,3,FAILED Not Enough Stable", true},
        {"q-Fix", qfix, "$>JRAD,2,OK", false},
        {"q-Fix", qfix, "$>JRAD,3,FAILED", false},
    };
    for (const auto& c : cases) {
        auto command = c.make();
        // The sent tick is the current tick, so no time-out can have passed and only the reply
        // decides IsDone.
        command->SetSentTick(GetTickCount());
        command->CheckReply(c.line);
        EXPECT_EQ(Signalled(*command), c.completes) << c.kind << ": " << c.line;
        EXPECT_EQ(command->IsDone(), c.completes) << c.kind << ": " << c.line;
    }
}

TEST_F(GpsCommand, TimesOutAfterItsOwnTimeOnCom2And500MsElsewhere)
{
    // Each row gives the port, the time-out given, the tick at sending and the time-out expected.
    // "com2" in lower case keeps its own 30000, so the port name is matched without regard to
    // case. Any other name, or none, gets kOtherPortTimeoutMs whatever was given.
    const struct {
        const char* port;
        uint32_t given;
        uint32_t sentAt;
        uint32_t effective;
    } cases[] = {
        {"COM2", 5000, 1000, 5000},
        {"com2", 30000, 1000, 30000},
        {"COM4", 5000, 1000, CGPSCommand::kOtherPortTimeoutMs},
        {"", 30000, 1000, CGPSCommand::kOtherPortTimeoutMs},  // port never opened
        {"COM2", 5000, 0xFFFFF000u, 5000},                    // across the tick wrap
    };
    for (const auto& c : cases) {
        // Set before the command is built, since the constructor chooses the time-out.
        theApp.SetGpsPortName(c.port);
        CGPSCommand command(m_reader.get(), "$JOFF\r\n", c.given);
        EXPECT_EQ(command.GetTimeout(), c.effective) << c.port;
        g_tick = c.sentAt;
        command.SetSentTick(GetTickCount());
        // In uint32_t arithmetic, 0xFFFFF000 + 5000 wraps to 904. The command must still count
        // 5000 elapsed ticks there rather than a huge difference.
        g_tick = c.sentAt + c.effective;
        // Exactly at the time-out the command is not yet done. It is done only once the elapsed
        // ticks exceed it, one tick later.
        EXPECT_FALSE(command.IsDone()) << c.port << " at its time-out";
        g_tick = c.sentAt + c.effective + 1;
        EXPECT_TRUE(command.IsDone()) << c.port << " past its time-out";
    }
}

TEST_F(GpsCommand, TheReplyEventOutlivesTheCommand)
{
    auto command = std::make_unique<CGPSCommand>(m_reader.get(), "$JOFF\r\n", 5000);
    // The test holds its own shared_ptr, so the event stays valid after the command is destroyed.
    const std::shared_ptr<CEvent> event = command->GetReplyEvent();
    command->CheckReply("$>");
    EXPECT_TRUE(command->IsDone());
    command.reset();  // the reader deletes a done command at once
    EXPECT_EQ(WaitForSingleObject(*event, 0), WAIT_OBJECT_0);
}

TEST_F(GpsCommand, LongTextsAreCutTo256Bytes)
{
    // 300 bytes are cut to kMaxLength. ClampLength only shortens: 7 is taken, and 1000 leaves the
    // length at 7.
    CGPSCommand command(m_reader.get(), std::string(300, 'x'), 5000);
    EXPECT_EQ(command.GetLength(), CGPSCommand::kMaxLength);
    command.ClampLength(7);
    EXPECT_EQ(command.GetLength(), 7u);
    command.ClampLength(1000);
    EXPECT_EQ(command.GetLength(), 7u);
}

TEST_F(GpsCommand, ShowsItsTextAsTheReaderStatus)
{
    CGPSCommand command(m_reader.get(), "$JAIR,AUTO\r\n", 5000);
    command.ShowStatus();
    // The status is "Configuring GPS... " followed by the command text, CR LF included.
    EXPECT_EQ(m_reader->GetStatusText(), "Configuring GPS... $JAIR,AUTO\r\n");
}

TEST_F(GpsCommand, QfixRefusalBecomesThePortErrorAndNotStableTriesAgain)
{
    const struct {
        const char* reply;
        int portError;
        bool retried;
    } cases[] = {
        {"$>JRAD,3,OK", CGPSDataReader::kPortOk, false},
        {"$>JRAD,3,FAILED,Not,Subscribed", CGPSDataReader::kQfixRefused, false},
        {"$>JRAD,3,FAILED,Not,Enough,Stable", CGPSDataReader::kPortOk, true},
    };
    for (const auto& c : cases) {
        // A new reader per case, so the port error and any queued retry of one case cannot carry
        // into the next.
        auto reader = CreateGpsReader();
        CGPSDataReader::Timing timing;
        // The retry time-out is set to a distinct value so the retry's settings come from the
        // reader's timing.
        timing.qfixRetryTimeoutMs = 1234;
        reader->SetTiming(timing);
        CGPSInitQfix qfix(reader.get(), 5000);
        qfix.CheckReply(c.reply);
        qfix.CheckReply(c.reply);  // a repeated answer queues no second retry
        qfix.Finish();
        // Only the subscription refusal changes the port error. A "Not Enough Stable" answer
        // leaves kPortOk.
        EXPECT_EQ(reader->GetPortError(), c.portError) << c.reply;
        // The retry, when there is one, is the one queued command; 48 more fit beside it.
        int room = 0;
        // Fills the queue with app commands until EnqueueCommand refuses. No reader thread is
        // running, so nothing drains the queue meanwhile, and the count shows whether a retry
        // already holds a slot.
        while (reader->EnqueueCommand(std::make_unique<CGPSAppComm>(reader.get(), "$JAPP\r\n", 1)))
            ++room;
        EXPECT_EQ(room, c.retried ? 48 : 49) << c.reply;
    }
}

TEST_F(GpsCommand, ForcedBaudStepIsDoneOnlyByItsTimeOut)
{
    // Time-out 500, going from 4800 to 57600. The text names only the target rate.
    CGPSForceBaudComm step(m_reader.get(), 500, 4800, 57600);
    EXPECT_EQ(step.GetText(), "$JBAUD,57600\r\n");
    step.SetSentTick(GetTickCount());
    // A reply that would complete a baud command leaves this step neither signalled nor done.
    step.CheckReply("$> JBAUD 57600");
    EXPECT_FALSE(Signalled(step));
    EXPECT_FALSE(step.IsDone());
    // 501 ticks is one past its 500 ms time-out, which is the only way the step ends.
    g_tick += 501;
    EXPECT_TRUE(step.IsDone());
}

}  // namespace
