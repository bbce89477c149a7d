/*
 * Tests how a flow controller sends command sentences to a controller over a pseudo-terminal
 * mapped as COM1. Each fixture test sets the controller kind and the log switches on the global
 * app object. It then sends with SendSentence or SendText and reads what reached the pty's master
 * end with ReadPeer. DrainPeer checks that nothing extra followed, and Logged compares the command
 * log. The free-standing tests check Checksum on its own, and check SEncrypt's Scramble and
 * Unscramble for round trips, the key-table wrap and the start byte.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/CVelmoraApp.h"
#include "flow/CFlowControl.h"
#include "flow/SEncrypt.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Format.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/PtyPair.h"
#include "tests/support/TempDrive.h"

namespace {

// What arrives at the controller's end of the link within two seconds, up to count bytes.
std::string ReadPeer(int master, size_t count)
{
    std::string got;
    // The deadline is checked on every pass, and poll waits at most 50 ms, so a peer that stays
    // silent ends the loop after about two seconds. The short string that came back then makes the
    // assertion show what did arrive.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got.size() < count && std::chrono::steady_clock::now() < until) {
        pollfd p{master, POLLIN, 0};
        // A timeout or a poll error just loops back to the deadline check.
        if (poll(&p, 1, 50) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// Whatever is still queued at the controller's end, without waiting.
std::string DrainPeer(int master)
{
    std::string got;
    char buffer[512];
    // The loop stops at the first read that returns zero or less.
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<size_t>(n));
    return got;
}

// A flow controller whose port COM1 is a pseudo-terminal, with the command log on a temp drive.
class SentenceOutputTest : public ::testing::Test {
protected:
    TempDrive drive;
    peers::PtyPair pty;
    // Declared after pty because its initializer uses pty's slave path, and members are built in
    // declaration order.
    peers::ComMapping com1{1, pty.SlavePath()};
    CFlowControl flow;

    void SetUp() override
    {
        // Creates the directory that Logged later reads FLOWCMDS.LST from.
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
    }

    void TearDown() override
    {
        // theApp and SEncrypt's random source are shared by all tests, so every switch a test sets
        // is cleared here.
        theApp.m_cmdACC = 0;
        theApp.m_cmdFLCM = 0;
        SEncrypt::SetRandomSource(nullptr);
    }

    // The command log's entries without their time stamps.
    std::string Logged()
    {
        // The log is closed before its file is read.
        flow.CloseCommandLog();
        // The log file holds UTF-16LE text, converted here so it compares with UTF-8 literals.
        const std::string all = plat::Utf16LeBytesToUtf8(TempDrive::Read(drive.OnC("Corvane/Data/FLOWCMDS.LST")));
        std::string texts;
        // Each entry's text starts 15 characters after its "Now: " mark and runs up to the next
        // mark or the end of the file, since npos minus the offset clamps to the rest. For
        // example, with marks at 0 and 40, the first text is characters 15 to 39.
        for (size_t at = 0; (at = all.find("Now: ", at)) != std::string::npos; at += 15)
            texts += all.substr(at + 15, all.find("Now: ", at + 1) - at - 15);
        return texts;
    }
};

TEST(SentenceChecksum, IsTheXorOfTheCharactersBetweenDollarAndStar)
{
    const struct {
        const char* text;
        uint8_t sum;
    } cases[] = {
        {"$FA", 'F' ^ 'A'},
        {"FA", 'F' ^ 'A'},  // no '$': from the first character
        {"$FC,1*7F", 'F' ^ 'C' ^ ',' ^ '1'},
        {"xy$AB$C", 'A' ^ 'B' ^ '$' ^ 'C'},  // from the first '$' only
        {"$*", 0},
        {"", 0},
        {"\xE9", 0xE9},  // the low 8 bits of each character
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFlowControl::Checksum(c.text), c.sum) << c.text;
    // 'F' is 0x46 and 'A' is 0x41, so their XOR is 0x07. That is the checksum seen in every
    // "$FA*07" below.
    EXPECT_EQ(CFlowControl::Checksum("$FA"), 0x07);
}

TEST_F(SentenceOutputTest, SentenceGoesOutInTheFormOfTheControllerKind)
{
    const std::string ninety(90, 'Z');
    const struct {
        int kind;
        std::string text;
        std::string sent;
        std::string logged;
    } cases[] = {
        {FCK_UNKNOWN, "$FA", " $FA*07\r\n", ">>CORVANE  $FA*07\r\n"},
        {FCK_NODATA, "$CT,0", " $CT,0*0B\r\n", ">>CORVANE  $CT,0*0B\r\n"},
        {FCK_CORVANE, "$GS,080,", " $GS,080,*2C\r\n", ">>CORVANE  $GS,080,*2C\r\n"},
        {FCK_SKIMWELL, "$VER", "$VER\r\n", ">>SKW $VER\r\n"},
        {FCK_PELLAM, "$TRW,0350,", "$TRW,0350,\r\n", ">>SKW $TRW,0350,\r\n"},
        {FCK_SKIMWELL, ninety, std::string(77, 'Z') + "\r\n", ">>SKW " + std::string(77, 'Z') + "\r\n"},
    };
    // Set so each sentence appears in the command log. The log tags the Corvane-style kinds
    // ">>CORVANE " and the other two kinds ">>SKW ".
    theApp.m_cmdACC = 1;
    std::string expectedLog;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Unknown, no-data and Corvane kinds get a leading blank, '*', two hex digits and CR LF.
        // Skimwell and Pellam get only CR LF, and their text is cut to 77 characters, so ninety Zs
        // go out as 79 bytes.
        flow.m_ctrlKind = c.kind;
        EXPECT_EQ(flow.SendSentence(c.text.c_str(), CFlowControl::kSentencePlain), SCOMM_OK);
        EXPECT_EQ(ReadPeer(pty.Master(), c.sent.size()), c.sent);
        expectedLog += c.logged;
    }
    // Proves no sentence sent more bytes than its expected form.
    EXPECT_EQ(DrainPeer(pty.Master()), "");
    EXPECT_EQ(Logged(), expectedLog);
}

TEST_F(SentenceOutputTest, ScrambledSentenceIsSentWholeWhateverItsStartIndex)
{
    theApp.m_cmdACC = 1;
    flow.m_ctrlKind = FCK_CORVANE;
    // 0 and 32767 both give start index 0, whose first character is a zero byte.
    for (int random : {0, 32767, 1, 16384, 32640}) {
        SCOPED_TRACE(random);
        // Static so the lambda needs no capture to read the current value.
        static int s_random;
        s_random = random;
        SEncrypt::SetRandomSource([] { return s_random; });
        ASSERT_EQ(flow.SendSentence("$FA", CFlowControl::kSentenceScrambled), SCOMM_OK);
        std::string sent = ReadPeer(pty.Master(), 9);
        ASSERT_EQ(sent.size(), 9u);
        // For example, 32640 gives 256*32640/32767 = 255, 16384 gives 128, 1 gives 0 and 32767
        // gives 256 % 256 = 0.
        EXPECT_EQ(static_cast<uint8_t>(sent[0]), (256 * random / 32767) % 256);
        for (size_t i = 1; i < 7; ++i)
            EXPECT_TRUE(static_cast<uint8_t>(sent[i]) & 0x80) << i;
        EXPECT_EQ(sent.substr(7), "\r\n");
        // Unscramble works in place and leaves the start byte, so only the text after it is
        // compared.
        SEncrypt::Unscramble(sent.data(), static_cast<int>(sent.size()));
        EXPECT_EQ(sent.substr(1), "$FA*07\r\n");
    }
    EXPECT_EQ(DrainPeer(pty.Master()), "");
    // The log holds the sentences as they were before scrambling.
    std::string expected;
    for (int i = 0; i < 5; ++i)
        expected += ">>CORVANE  $FA*07\r\n";
    EXPECT_EQ(Logged(), expected);
}

TEST(SEncryptTest, ScrambleAndUnscrambleRoundTripAndWrapPastTheTableEnd)
{
    std::string text = " $";
    // Characters run from ' ' up to ' ' + 89, all printable.
    for (int i = 0; i < 300; ++i)  // longer than the table, so the key index wraps inside it
        text += static_cast<char>(' ' + i % 90);
    text += "*00\r\n";
    for (int random : {0, 1, 128, 16383, 32639, 32640, 32766, 32767}) {
        SCOPED_TRACE(random);
        std::string s = text;
        SEncrypt::Scramble(s, random);
        ASSERT_EQ(s.size(), text.size());
        EXPECT_EQ(static_cast<uint8_t>(s[0]), (256 * random / 32767) % 256);
        EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
        SEncrypt::Unscramble(s.data(), static_cast<int>(s.size()));
        EXPECT_EQ(s.substr(1), text.substr(1));
    }
    // After the last entry the key index goes on at 1, never 0: start 255 scrambles as start 0.
    std::string from0 = text;
    std::string from255 = text;
    SEncrypt::Scramble(from0, 0);
    // 32640 gives start byte 255, as in the example above.
    SEncrypt::Scramble(from255, 32640);
    ASSERT_EQ(static_cast<uint8_t>(from255[0]), 255);
    EXPECT_EQ(from0.substr(1), from255.substr(1));
    std::string from1 = text;
    // 256*128/32767 is 32768/32767, which truncates to 1.
    SEncrypt::Scramble(from1, 128);  // start 1: one entry further along the table
    ASSERT_EQ(static_cast<uint8_t>(from1[0]), 1);
    EXPECT_NE(from1.substr(1), from0.substr(1));
}

TEST(SEncryptTest, VersionRequestScramblesWithTheKeyTableTheControllerShares)
{
    // Pinned: a change of the table is a change of the controller's firmware too.
    std::string s = " $FA*07\r\n";
    SEncrypt::Scramble(s, 0);
    EXPECT_EQ(s, std::string("\x00\xD0\x93\xD0\xF8\xCD\x86\r\n", 9));
}

TEST(SEncryptTest, ShortReceivedLinesAreLeftAlone)
{
    char three[] = {'\x05', '\r', '\n'};
    SEncrypt::Unscramble(three, 3);
    EXPECT_EQ(std::string(three, 3), std::string("\x05\r\n"));
    // Zero length and a null buffer must both return without touching memory. The test passes if
    // neither crashes.
    SEncrypt::Unscramble(three, 0);
    SEncrypt::Unscramble(nullptr, 5);
    std::string empty;
    SEncrypt::Scramble(empty, 100);
    EXPECT_EQ(empty, "");
}

TEST_F(SentenceOutputTest, TextGoesOutAsItStandsOrWithItsChecksum)
{
    // Set so SendText's output is logged. Text entries carry no kind tag, only ">>".
    theApp.m_cmdFLCM = 1;
    flow.m_ctrlKind = FCK_RIVULON;
    EXPECT_EQ(flow.SendText("version\n", false), SCOMM_OK);
    EXPECT_EQ(ReadPeer(pty.Master(), 8), "version\n");
    // With true, the text gets '*', its checksum in two hex digits and CR LF appended.
    EXPECT_EQ(flow.SendText("$PDNT,S,12.5,R,4.00,r,4.00,L,1,O", true, 2.0), SCOMM_OK);
    const std::string sentence = "$PDNT,S,12.5,R,4.00,r,4.00,L,1,O*" +
                                 plat::Format("%02X", CFlowControl::Checksum("$PDNT,S,12.5,R,4.00,r,4.00,L,1,O")) +
                                 "\r\n";
    EXPECT_EQ(ReadPeer(pty.Master(), sentence.size()), sentence);
    EXPECT_EQ(Logged(), ">>version\n>>" + sentence);
}

TEST_F(SentenceOutputTest, ClosedPortAndOverlongSentencesSendNothing)
{
    theApp.m_cmdACC = 1;
    theApp.m_cmdFLCM = 1;
    flow.m_ctrlKind = FCK_CORVANE;
    const std::string tooLong(76, 'A');  // with blank, '*', checksum and CR LF: 81 characters
    EXPECT_EQ(flow.SendSentence(tooLong.c_str(), CFlowControl::kSentencePlain), FCR_REFUSED);
    EXPECT_EQ(flow.SendText(tooLong.c_str(), true), FCR_REFUSED);
    // A null text returns 1, not one of the FCR codes.
    EXPECT_EQ(flow.SendSentence(nullptr, CFlowControl::kSentencePlain), 1);
    EXPECT_EQ(flow.SendText(nullptr, false), 1);
    EXPECT_EQ(DrainPeer(pty.Master()), "");

    // The refused and null sends above leave nothing in the log, since the expected log holds only
    // the two sends made after closing.
    ASSERT_EQ(flow.ClosePort(), SCOMM_OK);
    EXPECT_EQ(flow.SendSentence("$FA", CFlowControl::kSentenceScrambled), FCR_NO_DATA);
    EXPECT_EQ(flow.SendText("version\n", false), FCR_NO_DATA);
    // What was meant for the controller is still in the log.
    EXPECT_EQ(Logged(), ">>CORVANE  $FA*07\r\n>>version\n");
}

}  // namespace
