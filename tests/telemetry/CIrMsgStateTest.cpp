// The steps of a satellite transfer: which answer lines complete each one, what each leaves in
// the bundle, and the exact bytes of each command.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "devices/CSatModemDev.h"
#include "platform/kernel/KernelObject.h"
#include "telemetry/CIrMsgStateClearMO.h"
#include "telemetry/CIrMsgStateSBDInit.h"
#include "telemetry/CIrMsgStateSndBinary.h"
#include "telemetry/CIrMsgStateSndLength.h"
#include "telemetry/SbdBundle.h"
#include "tests/support/InjectedTick.h"

namespace {

// The four steps of one transfer, so a parameter table can say which state to build and which
// state type to expect afterwards.
enum class Step { Length, Binary, Init, Clear };

// Each state is built with default SbdTimeouts, so the timeouts checked in
// CommandBytesCodesAndTimeouts are the defaults. The final nullptr is reached only for a value
// outside the enum.
std::unique_ptr<CIrMsgState> MakeStep(Step step)
{
    const SbdTimeouts timeouts;
    switch (step) {
    case Step::Length: return std::make_unique<CIrMsgStateSndLength>(timeouts);
    case Step::Binary: return std::make_unique<CIrMsgStateSndBinary>(timeouts);
    case Step::Init: return std::make_unique<CIrMsgStateSBDInit>(timeouts);
    case Step::Clear: return std::make_unique<CIrMsgStateClearMO>(timeouts);
    }
    return nullptr;
}

// Gives the dynamic type expected for a step. For a value outside the enum it returns
// typeid(void), which no state type can equal.
const std::type_info& TypeOf(Step step)
{
    switch (step) {
    case Step::Length: return typeid(CIrMsgStateSndLength);
    case Step::Binary: return typeid(CIrMsgStateSndBinary);
    case Step::Init: return typeid(CIrMsgStateSBDInit);
    case Step::Clear: return typeid(CIrMsgStateClearMO);
    }
    return typeid(void);
}

// Polls with a zero wait, so it reports whether the event is signalled now without blocking the
// test.
bool IsSet(const std::shared_ptr<CEvent>& event)
{
    return WaitForSingleObject(*event, 0) == WAIT_OBJECT_0;
}

// One answer line fed to one step. It records the expected return code, the step type left in the
// bundle, whether the first step's event was signalled, and the three bundle flags afterwards.
struct AnswerCase {
    Step step;
    std::string line;
    uint16_t result;
    Step next;
    bool signalled;
    bool sbdiSeen;
    bool sent;
    bool cleared;
};

// Names a failing case by its answer line in quotes, so that a trailing blank such as "READY " is
// visible.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << '"' << c.line << '"';
}

class IrMsgStateAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(IrMsgStateAnswer, LineGivesItsCodeNextStepAndFlags)
{
    const AnswerCase& c = GetParam();
    SbdBundle bundle;
    // Twenty bytes make the length command "AT+SBDWB=20". The echo of exactly that line is a
    // Length case, and it must still not complete the step.
    bundle.bytes.assign(20, 0x41);
    bundle.state = MakeStep(c.step);
    // The writer's reference: it must outlive a state that replaces itself.
    const std::shared_ptr<CEvent> event = bundle.state->GetEvent();

    // The result is the step's own code (8 Length, 4 Binary, 2 Init, 1 Clear), with 0x8000 added
    // when the line completes the step. For example, READY at Length gives 8 | 0x8000 = 0x8008.
    const uint16_t result = bundle.state->OnResponse(bundle, c.line.c_str());

    EXPECT_EQ(result, c.result);
    ASSERT_NE(bundle.state, nullptr);
    const CIrMsgState& now = *bundle.state;
    // Going through a reference to the state itself makes typeid report the dynamic type of the
    // state, not the static type of the pointer.
    EXPECT_EQ(typeid(now), TypeOf(c.next));
    EXPECT_EQ(IsSet(event), c.signalled);
    EXPECT_EQ(bundle.sbdiSeen, c.sbdiSeen);
    EXPECT_EQ(bundle.sent, c.sent);
    EXPECT_EQ(bundle.cleared, c.cleared);
    // This check runs only when the step moved on. When the step stays, the first event is the
    // current one and was already checked.
    if (c.next != c.step) {
        EXPECT_FALSE(IsSet(bundle.state->GetEvent())) << "the next step starts unanswered";
    }
}

// Only "READY", in either letter case and with nothing after it, moves on to Binary. A trailing
// blank, the echoed command or ERROR each leave the bare code 8.
INSTANTIATE_TEST_SUITE_P(
    LengthStep, IrMsgStateAnswer,
    testing::Values(AnswerCase{Step::Length, "READY", 0x8008, Step::Binary, true, false, false, false},
                    AnswerCase{Step::Length, "ready", 0x8008, Step::Binary, true, false, false, false},
                    AnswerCase{Step::Length, "READY ", 8, Step::Length, false, false, false, false},
                    AnswerCase{Step::Length, "AT+SBDWB=20", 8, Step::Length, false, false, false, false},
                    AnswerCase{Step::Length, "ERROR", 8, Step::Length, false, false, false, false}));

// Only exactly "0" completes the binary step. The lines "00", "2" and "OK" leave the step waiting.
INSTANTIATE_TEST_SUITE_P(
    BinaryStep, IrMsgStateAnswer,
    testing::Values(AnswerCase{Step::Binary, "0", 0x8004, Step::Init, true, false, false, false},
                    AnswerCase{Step::Binary, "2", 4, Step::Binary, false, false, false, false},
                    AnswerCase{Step::Binary, "OK", 4, Step::Binary, false, false, false, false},
                    AnswerCase{Step::Binary, "00", 4, Step::Binary, false, false, false, false}));

// Any line starting with +SBDI, in either case and with or without blanks, moves on to Clear,
// signals the event and sets sbdiSeen. Only a first field of exactly 1 sets sent and adds 0x8000;
// "01", "0", "2" and a bare "+SBDI" give 2. The lines +SBDIX, the echo and OK stay at Init.
INSTANTIATE_TEST_SUITE_P(
    InitStep, IrMsgStateAnswer,
    testing::Values(
        AnswerCase{Step::Init, "+SBDI: 1, 5, 0, 0, 0, 0", 0x8002, Step::Clear, true, true, true, false},
        AnswerCase{Step::Init, "+SBDI:1,5,0,0,0,0", 0x8002, Step::Clear, true, true, true, false},
        AnswerCase{Step::Init, "+sbdi: 1, 5, 0, 0, 0, 0", 0x8002, Step::Clear, true, true, true, false},
        AnswerCase{Step::Init, "+SBDI: 2, 5, 0, 0, 0, 0", 2, Step::Clear, true, true, false, false},
        AnswerCase{Step::Init, "+SBDI: 0, 5, 0, 0, 0, 0", 2, Step::Clear, true, true, false, false},
        AnswerCase{Step::Init, "+SBDI: 01, 5, 0, 0, 0, 0", 2, Step::Clear, true, true, false, false},
        AnswerCase{Step::Init, "+SBDI", 2, Step::Clear, true, true, false, false},
        AnswerCase{Step::Init, "+SBDIX: 1, 5, 0, 0, 0, 0", 2, Step::Init, false, false, false, false},
        AnswerCase{Step::Init, "AT+SBDI", 2, Step::Init, false, false, false, false},
        AnswerCase{Step::Init, "OK", 2, Step::Init, false, false, false, false}));

// The clear step stays the current state even once answered. Only "0" sets cleared and 0x8001. "1"
// signals the event but returns the bare code, and "OK" does nothing.
INSTANTIATE_TEST_SUITE_P(
    ClearStep, IrMsgStateAnswer,
    testing::Values(AnswerCase{Step::Clear, "0", 0x8001, Step::Clear, true, false, false, true},
                    AnswerCase{Step::Clear, "1", 1, Step::Clear, true, false, false, false},
                    AnswerCase{Step::Clear, "OK", 1, Step::Clear, false, false, false, false}));

// The cleared flag follows the latest answer rather than staying set: a "1" after a "0" sets it
// false again.
TEST(IrMsgState, ClearAnswerOneAfterZeroTakesTheClearedFlagBack)
{
    SbdBundle bundle;
    bundle.state = MakeStep(Step::Clear);
    bundle.state->OnResponse(bundle, "0");
    ASSERT_TRUE(bundle.cleared);
    EXPECT_EQ(bundle.state->OnResponse(bundle, "1"), 1);
    EXPECT_FALSE(bundle.cleared);
}

// The injected tick fixes the clock at 5000000, so the last-seen time can be compared exactly.
TEST(IrMsgState, SentTransferMarksTheSatelliteModemSeen)
{
    InjectedTick tick(5000000);
    CSatModemDev* device = CSatModemDev::Instance();
    ASSERT_NE(device, nullptr);
    SbdBundle bundle;
    bundle.state = MakeStep(Step::Init);

    bundle.state->OnResponse(bundle, "+SBDI: 2, 5, 0, 0, 0, 0");
    EXPECT_NE(device->GetLastSeen(), 5000000u) << "a failed transfer is no sign of life";

    // A fresh Init step is needed because the first +SBDI answer left the bundle at the Clear
    // step.
    bundle.state = MakeStep(Step::Init);
    bundle.state->OnResponse(bundle, "+SBDI: 1, 6, 0, 0, 0, 0");
    EXPECT_EQ(device->GetLastSeen(), 5000000u);
    EXPECT_TRUE(device->IsAlive());
}

TEST(IrMsgState, AnswerLineLongerThanTheTokenBufferIsCutNotOverrun)
{
    SbdBundle bundle;
    bundle.state = MakeStep(Step::Init);
    // The 600 fives in the second field are more than the answer parser's token buffer holds. The
    // first field must still read as 1 and give 0x8002.
    const std::string line = "+SBDI: 1, " + std::string(600, '5');
    EXPECT_EQ(bundle.state->OnResponse(bundle, line.c_str()), 0x8002);
}

// One step's command for a bundle of the given length, with the code BuildCommand returns and the
// step's timeout.
struct CommandCase {
    Step step;
    size_t bundleLength;
    std::string expected;  // with the NUL where it is part of the command
    uint16_t code;
    uint32_t timeout;
};

TEST(IrMsgState, CommandBytesCodesAndTimeouts)
{
    // The explicit length keeps the trailing NUL of the clear command, which a plain literal would
    // end at.
    auto text = [](const char* bytes, size_t n) { return std::string(bytes, n); };
    // The length command carries the byte count in decimal, so 335 gives "AT+SBDWB=335\r\n". The
    // default timeouts are 2000 ms for Length and 40000 ms for Init and Clear.
    const std::vector<CommandCase> cases = {
        {Step::Length, 48, "AT+SBDWB=48\r\n", 8, 2000},
        {Step::Length, 91, "AT+SBDWB=91\r\n", 8, 2000},
        {Step::Length, 335, "AT+SBDWB=335\r\n", 8, 2000},
        {Step::Init, 48, "AT+SBDI\r\n", 2, 40000},
        {Step::Clear, 48, text("AT+SBDD0\r\n\0", 11), 1, 40000},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.expected);
        SbdBundle bundle;
        bundle.bytes.assign(c.bundleLength, 'x');
        const std::unique_ptr<CIrMsgState> state = MakeStep(c.step);
        std::vector<uint8_t> command;
        EXPECT_EQ(state->BuildCommand(bundle, command), c.code);
        EXPECT_EQ(std::string(command.begin(), command.end()), c.expected);
        EXPECT_EQ(state->GetTimeout(), c.timeout);
    }
}

TEST(IrMsgState, BinaryCommandIsTheBundleAndItsChecksum)
{
    SbdBundle bundle;
    bundle.bytes = {0x01, 0x02, 0xFF};
    std::vector<uint8_t> command;
    EXPECT_EQ(MakeStep(Step::Binary)->BuildCommand(bundle, command), 4);
    // The checksum is the 16-bit sum of the bytes, high byte first: 0x01 + 0x02 + 0xFF = 0x0102,
    // so the bytes 0x01, 0x02 follow the payload.
    EXPECT_EQ(command, (std::vector<uint8_t>{0x01, 0x02, 0xFF, 0x01, 0x02}));
}

TEST(IrMsgState, TimeoutsComeFromTheBundle)
{
    // A bundle built with timeouts starts at the Length step using lengthMs. After READY moves it
    // to Binary, the timeout is answerMs.
    SbdBundle bundle(SbdTimeouts{.lengthMs = 30, .answerMs = 70});
    EXPECT_EQ(bundle.state->GetTimeout(), 30u);
    bundle.state->OnResponse(bundle, "READY");
    EXPECT_EQ(bundle.state->GetTimeout(), 70u);
}

}  // namespace
