// The single/dual controller's program upload against a controller peer on COM1 that plays the
// prompt and an XMODEM receiver: the commands in their order, each file stored byte for byte,
// the blocks as sent, the refusals with their messages, and the link opened anew at either end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/flow/DiagnosticsStandIn.h"
#include "tests/flow/FlowProfileFixture.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/TempDrive.h"
#include "tests/support/WaitFor.h"
#include "ui/SMsgBox.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"

namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

constexpr const char* kUpdate = "UpdateFile\r\n";
constexpr const char* kBackup = "copy c:\\dntrvflow.exe c:\\dntrvbak.exe /y\r\n";
constexpr const char* kBoot = "boot.exe\r\n";
// The bound of every wait for the controller's answer: one that comes, comes well within it on
// the busiest machine.
constexpr uint32_t kAnswerMs = 10000;

std::string Transfer(const std::string& name)
{
    return "c:\\dos\\transfer /r /com1 /b38400 c:\\" + name + "\r\n";
}

// Bytes of every value, so a sum or a byte lost shows.
std::string Program(size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed) * 13 + i / 251) & 0xFF);
    return bytes;
}

// What the receiver stores: the blocks' data, a short last block filled with blanks.
std::string Padded(const std::string& bytes)
{
    std::string padded = bytes;
    padded.resize((bytes.size() + 127) / 128 * 128, ' ');
    return padded;
}

size_t Count(const Texts& texts, const std::string& text)
{
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
}

std::string Msg(int number)
{
    return g_MsgTable.Get(MSG_PROMPT, number);
}

// The program's tick count: it keeps to the real clock, and leaps past the bound of a wait each
// time the count the test gives of the program's waits for what the controller will never send
// goes up (once it has held a moment, so that the wait has begun). Such a wait runs out at once,
// while a wait for an answer that comes keeps its whole bound however late a busy machine lets the
// controller answer: the program cannot go on to that wait before the leap.
class InVainClock {
public:
    InVainClock() : m_tick(GetTickCount())
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~InVainClock()
    {
        m_stop = true;
        m_thread.join();
    }
    InVainClock(const InVainClock&) = delete;
    InVainClock& operator=(const InVainClock&) = delete;

    // Asked every millisecond from none counted, until replaced; once this returns, the last one
    // is no longer asked.
    void CountWaitsInVain(std::function<size_t()> count)
    {
        std::lock_guard lock(m_mutex);
        m_count = std::move(count);
        m_leapt = 0;
        m_seen = 0;
    }

private:
    static constexpr auto kHeld = std::chrono::milliseconds(50);

    void Run()
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        const uint32_t base = m_tick.Get();
        uint32_t ahead = 0;
        Clock::time_point seenAt = start;
        while (!m_stop.load()) {
            const Clock::time_point now = Clock::now();
            {
                std::lock_guard lock(m_mutex);
                const size_t count = m_count ? m_count() : 0;
                if (count != m_seen) {
                    m_seen = count;
                    seenAt = now;
                } else if (count > m_leapt && now - seenAt >= kHeld) {
                    ahead += static_cast<uint32_t>(count - m_leapt) * (kAnswerMs + 1);
                    m_leapt = count;
                }
            }
            const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
            m_tick.Set(base + static_cast<uint32_t>(real.count()) + ahead);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    InjectedTick m_tick;
    std::mutex m_mutex;
    std::function<size_t()> m_count;
    size_t m_leapt = 0;  // waits run out by a leap
    size_t m_seen = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A flow controller of its own in family 2 with a map view, the diagnostics page open, the
// timed messages recorded, and a controller that answers the prompt, reports its status (so
// detection names it) and takes files.
class FirmwareUploadTest : public FlowProfileFixture {
protected:
    InVainClock clock;  // outlives the controller its question reads
    CVelmoraView view;
    std::unique_ptr<peers::ControllerPeer> controller;
    DiagnosticsStandIn* page = nullptr;
    Texts timedMessages;
    std::vector<uint32_t> timedMs;

    void SetUp() override
    {
        FlowProfileFixture::SetUp();
        ASSERT_TRUE(plat::testing::StartUi());
        UseEnglishTexts();
        m_family = theApp.m_flowCtrlFamily.load();
        theApp.m_flowCtrlFamily = 2;
        // The page, an SVLDialog, looks for the map view of the main frame: the test's view is
        // named after it.
        page = new DiagnosticsStandIn;
        g_Menus.m_pPage = page;
        g_pView = &view;
        // Long enough for the controller to be heard when the link opens anew.
        flow.SetLinkTiming(FlowLinkTiming{20, 250, 250, 50});
        flow.SetUploadTiming(Timing());
        SetTimedMessageWait([this](uint32_t ms) {
            // The panel sets its text off by a line.
            std::string text = GetDlgItemText(GetTopWindow(nullptr), SMsgBox::kText);
            text.erase(0, text.find_first_not_of("\r\n"));
            timedMessages.push_back(text);
            timedMs.push_back(ms);
        });
        flow.m_diagnosticsDisplay = 1;
        std::filesystem::create_directories(Folder());
        NewController(true);
    }
    // A controller on COM1 in place of the last, reporting its status; with the prompt it
    // answers every command with ">".
    void NewController(bool prompt)
    {
        clock.CountWaitsInVain(nullptr);
        flow.ClosePort();
        controller.reset();
        controller = std::make_unique<peers::ControllerPeer>();
        controller->Speak(peers::ControllerPeer::StatusPacket(0x10, 0x20, 0x30, 0x05), 10ms);
        if (prompt) {
            for (const char* prompted : {kUpdate, kBackup, kBoot})
                controller->AddAnswer({prompted, false, "\r\n>", -1});
        }
    }
    bool WaitForEot(int count) const
    {
        return WaitFor([&] { return controller->EotCount() >= count; });
    }
    void TearDown() override
    {
        clock.CountWaitsInVain(nullptr);
        plat::testing::OnModal(nullptr);
        plat::testing::ClearModalAnswers();
        g_Menus.m_pPage = nullptr;
        if (page)
            page->DestroyWindow();
        SetTimedMessageWait(nullptr);
        flow.ClosePort();
        view.DisarmFlowTimer();
        g_pView = nullptr;
        theApp.m_flowCtrlFamily = m_family;
    }

    static FirmwareUploadTiming Timing()
    {
        FirmwareUploadTiming t;
        t.promptMs = kAnswerMs;
        t.ackMs = kAnswerMs;
        t.settleMs = 10;
        t.messageMs = 10;
        return t;
    }
    std::string Folder() const { return drive.OnC("Corvane/Data/RVFlow"); }
    void PlaceProgram(const std::string& name, const std::string& bytes) const
    {
        TempDrive::Write(Folder() + "/" + name, bytes);
    }
    std::string Progress() const { return page->GetDlgItemText(CFlowControl::kUploadProgressField); }
    // The commands the controller got, up to the restart.
    Texts Commands() const
    {
        Texts commands;
        for (const std::string& text : controller->Texts()) {
            commands.push_back(text);
            if (text == kBoot)
                break;
        }
        return commands;
    }
    // The link is open, the kind as detection names it (or kept) and the flow timer running.
    void ExpectLinkReopened(int kind = FCK_RIVULON) const
    {
        EXPECT_TRUE(flow.IsPortOpen());
        EXPECT_EQ(flow.GetControllerKind(), kind);
        EXPECT_NE(view.GetFlowTimerId(), 0u);
        EXPECT_FALSE(flow.m_uploadInProgress.load());
    }

private:
    int m_family = 0;
};

TEST_F(FirmwareUploadTest, EveryProgramIsSentAtThePromptStoredByteForByteAndTheControllerRestarted)
{
    const std::string main = Program(300, 1);
    const std::string helper = Program(130, 2);
    PlaceProgram("RVFlow.exe", main);
    PlaceProgram("Helper.exe", helper);
    controller->PlayXmodemReceiver({});
    ASSERT_EQ(flow.OpenPort(CFlowControl::kHighBaud), 0);
    flow.m_ctrlKind = FCK_DUAL_RIVULON;  // detection must name the controller again

    EXPECT_EQ(flow.UploadRivulonFirmware(), 0);

    EXPECT_EQ(Commands(), (Texts{kUpdate, kBackup, Transfer("helper.exe"), Transfer("dntrvflow.exe"), kBoot}));
    const auto files = controller->ReceivedFiles();
    EXPECT_EQ(files, (std::map<std::string, std::string>{{"helper.exe", Padded(helper)},
                                                         {"dntrvflow.exe", Padded(main)}}));
    EXPECT_EQ(controller->EotCount(), 2);
    EXPECT_EQ(Progress(), Msg(31109));
    EXPECT_TRUE(timedMessages.empty());
    ExpectLinkReopened();
}

TEST_F(FirmwareUploadTest, BlocksCarryTheirNumberItsComplementAndTheDataFilledWithBlanks)
{
    const struct {
        const char* name = "";
        size_t size;
        size_t blocks;
    } cases[] = {
        {"128 bytes", 128, 1},
        {"130 bytes", 130, 2},
        {"256 blocks and one byte", 256 * 128 + 1, 257},
    };
    controller->PlayXmodemReceiver({});
    ASSERT_EQ(flow.OpenPort(CFlowControl::kHighBaud), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Program(c.size, static_cast<int>(c.size));
        const std::string name = plat::Format("p%u.exe", static_cast<unsigned>(c.size));
        PlaceProgram(name, bytes);
        const size_t before = controller->Blocks().size();
        const int eots = controller->EotCount();
        flow.SendText(Transfer(name).c_str(), false);
        ASSERT_EQ(flow.WaitForByte(0x15, kAnswerMs), 0);
        EXPECT_EQ(flow.SendXmodemFile(name), 0);
        ASSERT_TRUE(WaitForEot(eots + 1)) << "the end of the file at the controller";
        const auto all = controller->Blocks();
        const std::vector<peers::XmodemBlock> blocks(all.begin() + static_cast<long>(before), all.end());
        ASSERT_EQ(blocks.size(), c.blocks);
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].number, static_cast<uint8_t>(i + 1));
            EXPECT_EQ(blocks[i].complement, static_cast<uint8_t>(255 - static_cast<uint8_t>(i + 1)));
            EXPECT_TRUE(blocks[i].acknowledged);
        }
        ASSERT_EQ(controller->ReceivedFiles().count(name), 1u) << name;
        EXPECT_EQ(controller->ReceivedFiles().at(name), Padded(bytes));
    }
    const auto blocks = controller->Blocks();
    const auto number0 = std::find_if(blocks.begin(), blocks.end(), [](const auto& b) { return b.number == 0; });
    ASSERT_NE(number0, blocks.end());
    EXPECT_EQ(number0->complement, 255);
    // The second block of the 130 bytes: 2 bytes and 126 blanks.
    EXPECT_EQ(blocks[2].data, Program(130, 130).substr(128) + std::string(126, ' '));
}

TEST_F(FirmwareUploadTest, RefusalsEndWithTheirMessagesAndTheLinkOpenedAnew)
{
    const std::string program = Program(300, 3);
    const std::string unchanged = "(none)";
    struct Case {
        const char* name = "";
        bool prompt = true;
        bool openPort = true;
        bool placeProgram = true;
        peers::XmodemScript script;
        // How many waits for what this controller will not send the program has begun: each
        // runs out on the program's clock, which the test moves on.
        std::function<size_t(const peers::ControllerPeer&)> inVain;
        int result = -3;
        Texts commands;
        Texts timed;
        std::string progress;
        int eots = 0;
        size_t blocks = 0;
        bool stored = false;
        bool reopened = true;
        int kind = FCK_RIVULON;  // detected anew
    };
    Case portClosed;
    portClosed.name = "port closed";
    portClosed.openPort = false;
    portClosed.timed = {Msg(31107)};
    portClosed.progress = Msg(31105);
    Case noProgram;
    noProgram.name = "no program file";
    noProgram.placeProgram = false;
    noProgram.timed = {Msg(31107)};
    noProgram.progress = Msg(31105);
    noProgram.kind = FCK_DUAL_RIVULON;  // the open link is kept as it was
    Case noPrompt;
    noPrompt.name = "no prompt";
    noPrompt.prompt = false;
    noPrompt.inVain = [](const peers::ControllerPeer& p) { return Count(p.Texts(), kUpdate); };
    noPrompt.commands = {kUpdate};
    noPrompt.progress = Msg(31110);
    Case noStart;
    noStart.name = "no start signal";
    noStart.script.startSignal = false;
    noStart.inVain = [](const peers::ControllerPeer& p) { return Count(p.Texts(), Transfer("dntrvflow.exe")); };
    noStart.commands = {kUpdate, kBackup, Transfer("dntrvflow.exe")};
    noStart.timed = {Msg(31106)};
    noStart.progress = Msg(31110);
    Case refused;
    refused.name = "every block refused";
    refused.script.refuseAll = true;
    refused.inVain = [](const peers::ControllerPeer& p) { return p.Blocks().size(); };
    refused.commands = {kUpdate, kBackup, Transfer("dntrvflow.exe")};
    refused.progress = Msg(31110);
    refused.blocks = 8;
    Case garbled;
    garbled.name = "a garbled block";
    garbled.script.garbleBlock = 2;
    // The garbled block's acknowledgement.
    garbled.inVain = [](const peers::ControllerPeer& p) { return p.Blocks().size() >= 2 ? size_t{1} : size_t{0}; };
    garbled.result = 0;
    garbled.commands = {kUpdate, kBackup, Transfer("dntrvflow.exe"), kBoot};
    garbled.progress = Msg(31109);
    garbled.eots = 1;
    garbled.blocks = 4;
    garbled.stored = true;
    Case vanished;
    vanished.name = "the controller gone mid-file";
    vanished.script.vanishAfterBlocks = 1;
    // The first block's acknowledgement; the line is gone for the next tries.
    vanished.inVain = [](const peers::ControllerPeer& p) { return p.Blocks().size(); };
    vanished.commands = {kUpdate, kBackup, Transfer("dntrvflow.exe")};
    vanished.progress = Msg(31110);
    vanished.blocks = 1;
    vanished.reopened = false;

    for (const Case& c : {portClosed, noProgram, noPrompt, noStart, refused, garbled, vanished}) {
        SCOPED_TRACE(c.name);
        NewController(c.prompt);
        controller->PlayXmodemReceiver(c.script);
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        if (c.placeProgram)
            PlaceProgram("RVFlow.exe", program);
        if (c.openPort)
            ASSERT_EQ(flow.OpenPort(CFlowControl::kHighBaud), 0);
        flow.m_ctrlKind = FCK_DUAL_RIVULON;
        page->SetDlgItemText(CFlowControl::kUploadProgressField, unchanged);
        timedMessages.clear();
        timedMs.clear();
        plat::testing::OnModal([](CDialog& box) { box.EndDialog(IDABORT); });
        if (c.inVain)
            clock.CountWaitsInVain([this, &c] { return c.inVain(*controller); });

        EXPECT_EQ(flow.UploadRivulonFirmware(), c.result);
        clock.CountWaitsInVain(nullptr);

        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(timedMessages, c.timed);
        for (uint32_t ms : timedMs)
            EXPECT_EQ(ms, 10u) << "the message's time";
        EXPECT_EQ(Progress(), c.progress);
        EXPECT_EQ(controller->EotCount(), c.eots);
        const auto blocks = controller->Blocks();
        EXPECT_EQ(blocks.size(), c.blocks);
        if (c.script.refuseAll) {
            for (const auto& block : blocks)
                EXPECT_EQ(block.number, 1) << "the first block, again";
        }
        if (c.stored) {
            ASSERT_EQ(controller->ReceivedFiles().count("dntrvflow.exe"), 1u);
            EXPECT_EQ(controller->ReceivedFiles().at("dntrvflow.exe"), Padded(program));
            ASSERT_GE(blocks.size(), 3u);
            EXPECT_EQ(blocks[1].number, 2);
            EXPECT_FALSE(blocks[1].acknowledged);
            EXPECT_EQ(blocks[2].number, 2) << "the garbled block, again";
            EXPECT_TRUE(blocks[2].acknowledged);
        }
        if (c.reopened)
            ExpectLinkReopened(c.kind);
        else
            EXPECT_FALSE(flow.IsPortOpen());
        view.DisarmFlowTimer();
    }
}

TEST_F(FirmwareUploadTest, AProgramThatCannotBeOpenedIsNamedWithTheReason)
{
    ASSERT_EQ(flow.OpenPort(CFlowControl::kHighBaud), 0);
    EXPECT_EQ(flow.SendXmodemFile("missing.exe"), -3);
    ASSERT_EQ(timedMessages.size(), 1u);
    const std::string start = plat::Format(Msg(31112), CFlowControl::GetFirmwareFolder() + "missing.exe", "");
    EXPECT_EQ(timedMessages[0].rfind(start, 0), 0u) << timedMessages[0];
    EXPECT_GT(timedMessages[0].size(), start.size()) << "the file error's text";
    EXPECT_TRUE(controller->Received().empty() || controller->Received().find('\x01') == std::string::npos);
}

}  // namespace
