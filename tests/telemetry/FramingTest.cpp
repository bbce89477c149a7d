// The framings: the satellite message and the TCP link's header in front of it, byte by byte.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "telemetry/CAerPositionObj.h"
#include "telemetry/CAirPrototype.h"
#include "telemetry/CCustomDataObj.h"
#include "telemetry/CDirectIPPrototype.h"
#include "telemetry/CIPJobObj.h"
#include "telemetry/CJobDataObj.h"
#include "telemetry/CPositionObj.h"
#include "telemetry/CSBDPrototype.h"
#include "tests/telemetry/TelemetryFixture.h"

namespace {

// Fixture for the framings, with a fixed 15-digit identity and the fix that packs to
// kPositionRecord, so each expected message can be written out in full.
class FramingTest : public TelemetryFixture {
protected:
    // A writer that has opened no log yet.
    SLogOut freshWriter;

    void SetUp() override
    {
        TelemetryFixture::SetUp();
        g_HqSettings.m_identity = "300234063904190";
        GiveFix(45.5, -122.25, 12.9f);
    }

    // Builds into a buffer seeded with a stray byte, checks that Build's returned length equals
    // the message it left, and returns that message.
    static std::vector<uint8_t> Framed(const CBasePrototype& framing, CDataObj& object)
    {
        std::vector<uint8_t> message = {0xEE};  // replaced
        const uint32_t length = framing.Build(object, message);
        EXPECT_EQ(length, message.size());
        return message;
    }

    // The 38 bytes in front of a message of `length` bytes on the TCP link.
    static std::vector<uint8_t> DirectIpHeader(const std::string& identity, uint8_t length)
    {
        // Bytes 1-2 hold length + 35 high byte first, which with the 38-byte header is the total
        // minus 3. Bytes 10-24 hold the identity and bytes 35-36 the inner message length. Only
        // low bytes are written, so this suits messages whose length + 35 is under 256.
        return Cat({{0x00, 0x00, static_cast<uint8_t>(length + 35), 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                    Field(identity, 15),
                    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, length, 0x00}});
    }
};

// Four-byte report times as the messages carry them: the first for a log opened at 1e9, the second
// for a writer that never opened one.
const std::vector<uint8_t> kTimeOfLogAtOneThousandMillion = {0x80, 0x07, 0x70, 0x4E};
const std::vector<uint8_t> kTimeBeforeAnyLog = {0x80, 0x3D, 0xD5, 0x12};

TEST_F(FramingTest, APositionReportOverTheSatelliteWithTheSprayOnCarriesTheTimeTheLogWasOpened)
{
    SLogOut writer;
    OpenLogAt(writer, 1e9);
    GiveFix(45.5, -122.25, 12.9f);
    doc.SetSprayState(true);
    CPositionObj position;
    position.Update();
    const std::vector<uint8_t> expected = Cat({{0x03, 0x01}, kTimeOfLogAtOneThousandMillion, kPositionRecord});
    // Satellite framing is the type byte 0x03, the flags 0x01 with the spray on, four time bytes,
    // then the payload. The Air and SBD framings give identical bytes.
    EXPECT_EQ(Framed(CAirPrototype(writer), position), expected);
    EXPECT_EQ(Framed(CSBDPrototype(writer), position), expected);
    // The report time is the log's opening plus the 315964800 of a fresh writer: 1e9 + 315964800 =
    // 1315964800.
    EXPECT_EQ(GetReportTime(writer), 1315964800u);
}

TEST_F(FramingTest, ThePositionReportOverTcpHasTheDirectIpHeaderWithTheIdentityInFront)
{
    SLogOut writer;
    OpenLogAt(writer, 1e9);
    GiveFix(45.5, -122.25, 12.9f);
    doc.SetSprayState(true);
    CPositionObj position;
    position.Update();
    const std::vector<uint8_t> message = Framed(CDirectIPPrototype(writer), position);
    const std::vector<uint8_t> expected = Cat({DirectIpHeader("300234063904190", 16), {0x03, 0x01},
                                               kTimeOfLogAtOneThousandMillion, kPositionRecord});
    EXPECT_EQ(message, expected);
    ASSERT_EQ(message.size(), 54u);
    // 0x33 is 16 + 35, and 0x10 is the 16-byte inner message.
    EXPECT_EQ(message[1], 0x00);
    EXPECT_EQ(message[2], 0x33);
    EXPECT_EQ(message[35], 0x00);
    EXPECT_EQ(message[36], 0x10);
}

TEST_F(FramingTest, TheIdentityIsNulFilledToFifteenBytesAndALongerOneIsCut)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"300234063904190", "300234063904190"},
        {"30023406", "30023406"},
        {"", ""},
        {"3002340639041901234", "300234063904190"},
    };
    // Identities shorter than 15 are NUL-filled, an empty one gives fifteen NULs, and a longer one
    // keeps its first 15 characters.
    for (const auto& [setting, field] : cases) {
        g_HqSettings.m_identity = setting;
        const CDirectIPPrototype framing(freshWriter);
        g_HqSettings.m_identity = "999999999999999";  // taken when the framing was made
        CPositionObj position;
        position.Update();
        const std::vector<uint8_t> message = Framed(framing, position);
        EXPECT_EQ(message, Cat({DirectIpHeader(field, 16), {0x03, 0x00}, kTimeBeforeAnyLog, kPositionRecord}))
            << setting;
    }
}

TEST_F(FramingTest, ACustomReportCarriesItsSubTypeInTheFlagsAndNoPayload)
{
    CCustomDataObj custom(5);
    // Custom sub type 5 gives flags 0x50, or 0x51 with the spray on. No payload follows the time.
    EXPECT_EQ(Framed(CAirPrototype(freshWriter), custom), Cat({{0x43, 0x50}, kTimeBeforeAnyLog}));
    doc.SetSprayState(true);
    EXPECT_EQ(Framed(CAirPrototype(freshWriter), custom), Cat({{0x43, 0x51}, kTimeBeforeAnyLog}));
    EXPECT_EQ(Framed(CDirectIPPrototype(freshWriter), custom),
              Cat({DirectIpHeader("300234063904190", 6), {0x43, 0x51}, kTimeBeforeAnyLog}));
}

TEST_F(FramingTest, WithoutADocumentTheSprayFlagIsClear)
{
    // With no document, the flags byte stays 0x00 even though a position is packed.
    g_pDoc = nullptr;
    CPositionObj position;
    position.Update();
    EXPECT_EQ(Framed(CAirPrototype(freshWriter), position), Cat({{0x03, 0x00}, kTimeBeforeAnyLog, kPositionRecord}));
}

TEST_F(FramingTest, EveryReportHasItsTypeByteAndLengthOnBothLinks)
{
    struct Case {
        std::unique_ptr<CDataObj> object;
        uint8_t typeByte;
        size_t satellite, tcp;
    };
    std::vector<Case> cases;
    // Each satellite size is 6 plus the payload (10, 69, 26, 85, 0), and each TCP size adds the
    // 38-byte header.
    cases.push_back({std::make_unique<CPositionObj>(), 0x03, 16, 54});
    cases.push_back({std::make_unique<CJobDataObj>(), 0x13, 75, 113});
    cases.push_back({std::make_unique<CAerPositionObj>(), 0x23, 32, 70});
    cases.push_back({std::make_unique<CIPJobObj>(), 0x33, 91, 129});
    cases.push_back({std::make_unique<CCustomDataObj>(0), 0x43, 6, 44});
    const CAirPrototype satellite;  // the program's writer
    const CDirectIPPrototype tcp(freshWriter);
    for (auto& c : cases) {
        c.object->Update();
        const std::vector<uint8_t> air = Framed(satellite, *c.object);
        ASSERT_EQ(air.size(), c.satellite) << int(c.typeByte);
        EXPECT_EQ(air[0], c.typeByte);
        // The time bytes at 2 to 5 are read back least significant first and must equal the
        // writer's report time.
        EXPECT_EQ(air[2] | air[3] << 8 | air[4] << 16 | uint32_t(air[5]) << 24, GetReportTime(g_Logging.m_LogOut));

        const std::vector<uint8_t> direct = Framed(tcp, *c.object);
        ASSERT_EQ(direct.size(), c.tcp) << int(c.typeByte);
        // The outer length is the total less 3; the inner length is the satellite message's size.
        EXPECT_EQ(direct[1] << 8 | direct[2], c.tcp - 3);
        EXPECT_EQ(direct[35] << 8 | direct[36], c.satellite);
        EXPECT_EQ(direct[38], c.typeByte);
    }
}

TEST_F(FramingTest, BeforeAnyLogWasOpenedTheTimeIsTheStartOfGpsTime)
{
    EXPECT_EQ(GetReportTime(freshWriter), 315964800u);
    CAerPositionObj aerial;
    aerial.Update();
    const std::vector<uint8_t> message = Framed(CAirPrototype(freshWriter), aerial);
    ASSERT_GE(message.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(message.begin() + 2, message.begin() + 6), kTimeBeforeAnyLog);
}

TEST_F(FramingTest, TwoThreadsBuildWithOneFramingAtOnce)
{
    // One framing shared by two threads, each building a different object into its own message.
    const CDirectIPPrototype framing(freshWriter);
    CPositionObj position;
    position.Update();
    CCustomDataObj custom(7);
    const std::vector<uint8_t> expectedPosition =
        Cat({DirectIpHeader("300234063904190", 16), {0x03, 0x00}, kTimeBeforeAnyLog, kPositionRecord});
    const std::vector<uint8_t> expectedCustom =
        Cat({DirectIpHeader("300234063904190", 6), {0x43, 0x70}, kTimeBeforeAnyLog});

    constexpr int kBuilds = 3000;
    std::atomic<int> ready{0};
    std::atomic<int> wrong{0};
    auto builder = [&](CDataObj& object, const std::vector<uint8_t>& expected) {
        // Spins until both threads have arrived, so that their builds overlap.
        ++ready;
        while (ready < 2) {
        }
        std::vector<uint8_t> message;
        for (int i = 0; i < kBuilds; ++i) {
            framing.Build(object, message);
            // Any build that differs from the single-thread result is counted, so any state the
            // framing kept between calls during Build would show as a nonzero count.
            if (message != expected)
                ++wrong;
        }
    };
    std::thread first(builder, std::ref(position), std::cref(expectedPosition));
    std::thread second(builder, std::ref(custom), std::cref(expectedCustom));
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
