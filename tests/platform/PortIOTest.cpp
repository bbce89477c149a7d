// The port I/O service: the interval timer's counter as the lightbar's byte timing reads it, the
// printer port's registers on the simulated lightbar (its record and its frame decoding), and
// the choice of a ppdev device, which reports a missing or wrong device clearly. No machine
// running these tests has a parallel port: the ppdev backend is seen only failing to open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kernel/portio/PortIO.h"
#include "platform/kernel/portio/PpdevPort.h"
#include "platform/kernel/portio/SimulatedLightbar.h"
#include "platform/kernel/portio/VirtualPit.h"

namespace {

using plat::VirtualPit;

// One reading of counter 0 as the lightbar code takes it: the two control words, low, high.
uint16_t ReadCounter()
{
    Out32(0x43, 0x86);
    Out32(0x43, 0xB6);
    const uint16_t low = Inp32(0x40) & 0xFF;
    const uint16_t high = Inp32(0x40) & 0xFF;
    return static_cast<uint16_t>(high << 8 | low);
}

class PortIO : public ::testing::Test {
protected:
    plat::SimulatedLightbar& wire = plat::TheSimulatedLightbar();
    VirtualPit& pit = VirtualPit::Instance();

    void SetUp() override
    {
        ASSERT_EQ(plat::SelectParallelPort(""), "");
        wire.Clear();
        wire.SetStatus(0);
    }
    void TearDown() override
    {
        pit.Drive(0);
        Out32(0x43, 0x30);  // counter 0 read low then high again
        plat::SelectParallelPort("");
        wire.Clear();
        wire.SetStatus(0);
    }

    std::vector<std::pair<int, int>> Decoded() const
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& f : wire.Frames())
            out.emplace_back(f.command, f.value);
        return out;
    }
};

// Driven, the counter moves on by the step at every reading and counts down through 0 to 65535.
TEST_F(PortIO, ADrivenCounterCountsDownByItsStepAndWraps)
{
    for (uint32_t step : {1u, 144u, 419u, 40000u}) {
        pit.Drive(step);
        uint16_t previous = ReadCounter();
        for (int i = 0; i < 10; ++i) {
            const uint16_t current = ReadCounter();
            EXPECT_EQ(static_cast<uint16_t>(previous - current), step % 65536) << step;
            previous = current;
        }
    }
}

TEST_F(PortIO, TheMonotonicCounterRunsAtTheTimersRate)
{
    const uint64_t before = pit.Now();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint64_t counts = pit.Now() - before;
    EXPECT_GE(counts, 59659u) << "50 ms at 1.19318 MHz";
    EXPECT_LT(counts, 60u * VirtualPit::kFrequencyHz) << "within a minute";
}

// A latched count stays until both of its bytes have been read; the next reading is fresh.
TEST_F(PortIO, ALatchedCountHoldsUntilBothBytesAreRead)
{
    pit.Drive(10);
    Out32(0x43, 0x00);  // latch counter 0
    pit.Advance(5000);
    const uint16_t latchedLow = Inp32(0x40);
    pit.Advance(5000);
    const uint16_t latchedHigh = Inp32(0x40);
    const uint16_t latched = static_cast<uint16_t>(latchedHigh << 8 | latchedLow);
    const uint16_t fresh = ReadCounter();
    EXPECT_EQ(static_cast<uint16_t>(latched - fresh), 10000 + 10);
}

// How counter 0's count is read follows its control word; words for the other counters and
// the read-back command change nothing.
TEST_F(PortIO, ControlWordsSetHowCounter0IsRead)
{
    // A step of 0x100 leaves the low byte and takes one from the high byte at every reading.
    pit.Drive(0x100);
    const struct {
        const char* name;
        uint8_t word;
        uint64_t readings;  // for two reads of port 0x40
        int highStep;       // how much the second read's byte is below the first's
    } cases[] = {
        {"low byte only", 0x10, 2, 0},
        {"high byte only", 0x20, 2, 1},
        {"low then high", 0x30, 1, 0},
        {"counter 2 leaves low then high", 0xB6, 1, 0},
        {"read-back leaves low then high", 0xC2, 1, 0},
    };
    for (const auto& c : cases) {
        Out32(0x43, 0x30);
        Out32(0x43, c.word);
        const uint64_t before = pit.Now();
        const auto first = static_cast<uint8_t>(Inp32(0x40));
        const auto second = static_cast<uint8_t>(Inp32(0x40));
        EXPECT_EQ((pit.Now() - before) / 0x100, c.readings) << c.name;
        if (c.readings == 2) {
            EXPECT_EQ(static_cast<uint8_t>(first - second), c.highStep) << c.name;
        }
    }
}

TEST_F(PortIO, ThePrinterPortsRegistersReachTheSimulatedLightbar)
{
    wire.SetStatus(0xA8);
    EXPECT_EQ(Inp32(0x379), 0xA8);
    EXPECT_EQ(Inp32(0x378), 0xFF) << "the data register is never read";
    EXPECT_EQ(Inp32(0x37A), 0xFF) << "nor the control register";
    EXPECT_EQ(Inp32(0x2F8), 0xFF) << "nothing else answers";
    Out32(0x378, 0x1C5);  // only the low byte counts
    Out32(0x37A, 0x55);
    Out32(0x279, 0x55);
    const auto writes = wire.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].byte, 0xC5);
}

// Every data write is kept with the timer's time; the byte stream is cut into frames.
TEST_F(PortIO, TheSimulatedLightbarDecodesFramesAndCountsWhatIsNoFrame)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::pair<int, int>> frames;
        size_t broken;
    } cases[] = {
        {"one frame", {0x85, 0x05, 0x48, 0xC8}, {{5, 72}}, 0},
        {"two frames", {0xD2, 0x52, 0x40, 0xC0, 0x80, 0x00, 0x22, 0xA2}, {{82, 64}, {0, 34}}, 0},
        {"a frame cut by the next", {0x85, 0x05, 0xA0, 0x20, 0x00, 0x80}, {{32, 0}}, 1},
        {"a stray byte before a frame", {0x05, 0xA0, 0x20, 0x00, 0x80}, {{32, 0}}, 1},
        // the marked byte may begin the next frame: it is a run of its own
        {"a last byte that does not repeat the value", {0x85, 0x05, 0x48, 0xC9, 0xA0, 0x20, 0x00, 0x80}, {{32, 0}}, 2},
        {"a command that does not repeat", {0x85, 0x06, 0x48, 0xC8}, {}, 1},
        {"a frame without its last byte", {0x85, 0x05, 0x48, 0x48}, {}, 1},
    };
    for (const auto& c : cases) {
        wire.Clear();
        pit.Drive(7);
        for (uint8_t b : c.bytes) {
            Out32(0x378, b);
            pit.Advance(3);
        }
        EXPECT_EQ(Decoded(), c.frames) << c.name;
        EXPECT_EQ(wire.BrokenFrames(), c.broken) << c.name;
        const auto writes = wire.Writes();
        ASSERT_EQ(writes.size(), c.bytes.size()) << c.name;
        EXPECT_EQ(writes.back().time - writes.front().time, 3 * (c.bytes.size() - 1)) << c.name;
    }
}

// A long simulated flight keeps the newest record only, and counts on.
TEST_F(PortIO, TheRecordKeepsTheNewestFramesAndCountsAll)
{
    const size_t total = plat::SimulatedLightbar::kKept + 100;
    for (size_t i = 0; i < total; ++i)
        for (uint8_t b : {uint8_t(0x81), uint8_t(0x01), uint8_t(i & 0x7F), uint8_t((i & 0x7F) | 0x80)})
            Out32(0x378, b);
    EXPECT_EQ(wire.FrameCount(), total);
    const auto frames = wire.Frames();
    ASSERT_EQ(frames.size(), plat::SimulatedLightbar::kKept);
    EXPECT_EQ(frames.back().value, static_cast<int>((total - 1) & 0x7F));
    EXPECT_EQ(frames.front().value, static_cast<int>(100 & 0x7F));
    EXPECT_EQ(wire.Writes().size(), plat::SimulatedLightbar::kKept);
}

// A named device that is missing or is no parallel port is told in words, and the simulated
// lightbar serves on.
TEST_F(PortIO, ADeviceThatCannotServeIsReportedAndTheSimulationServesOn)
{
    const std::filesystem::path plain =
        std::filesystem::temp_directory_path() / ("velmora-not-a-port-" + std::to_string(getpid()));
    std::ofstream(plain) << "x";
    const struct {
        std::string device;
        std::string says;
    } cases[] = {
        {"/dev/velmora-missing-parport", "no such device"},
        {plain.string(), "not a parallel port"},
    };
    for (const auto& c : cases) {
        const std::string error = plat::SelectParallelPort(c.device);
        EXPECT_NE(error.find(c.device), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(plat::ParallelPortError(), error);
        EXPECT_FALSE(plat::IsParallelPortDevice());
        wire.Clear();
        Out32(0x378, 0x80);
        EXPECT_EQ(wire.Writes().size(), 1u) << c.device;
    }
    std::filesystem::remove(plain);
    EXPECT_EQ(plat::SelectParallelPort(""), "");
    EXPECT_EQ(plat::ParallelPortError(), "");
}

// The words for the failures the machines running these tests cannot bring about.
TEST_F(PortIO, EveryFailureOfTheDeviceHasItsWords)
{
    const struct {
        int error;
        bool claiming;
        const char* says;
    } cases[] = {
        {ENOENT, false, "no such device"},      {ENODEV, false, "no such device"},
        {EACCES, false, "not permitted"},       {EPERM, false, "lp group"},
        {ENOTTY, true, "not a parallel port"},  {EBUSY, true, "in use by another"},
        {EIO, true, "cannot claim the port"},   {EIO, false, "cannot open"},
    };
    for (const auto& c : cases) {
        const std::string text = plat::PpdevPort::DescribeError("/dev/parport0", c.error, c.claiming);
        EXPECT_EQ(text.rfind("Parallel port /dev/parport0: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

}  // namespace
