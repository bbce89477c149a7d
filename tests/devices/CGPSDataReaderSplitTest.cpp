// The block and line splitters of the GPS reader, fed byte by byte, and the reader's split of one
// stream into both (no thread, no port).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devices/CGPSDataReader.h"
#include "devices/GpsBinBlock.h"
#include "tests/peers/ReceiverStream.h"

namespace {

using peers::Bytes;
using Splitter = CGPSDataReader::BinarySplitter;
using Result = Splitter::Result;

// Joins the parts in order into one stream, so a test can surround blocks with noise, line ends or
// other blocks.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Takes the characters of s as bytes, without the terminating null.
Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A payload of n bytes counting up from first, skipping '$', CR and LF.
Bytes Payload(size_t n, uint8_t first = 0x30)
{
    // For example, Payload(4, 0x22) gives 0x22, 0x23, 0x25, 0x26, because 0x24 is '$'.
    Bytes p;
    uint8_t b = first;
    // The loop runs until n bytes are kept, not n values tried. The uint8_t counter wraps past
    // 0xFF, and only three of every 256 values are skipped, so a payload of 502 or 600 bytes still
    // fills.
    while (p.size() < n) {
        if (b != '$' && b != '\r' && b != '\n')
            p.push_back(b);
        ++b;
    }
    return p;
}

// A block with any id and any stated length, its sum right.
Bytes RawBlock(uint16_t id, const Bytes& payload, uint16_t statedLength)
{
    // Bytes 6 and 7 take the stated length, low byte first. For example, 613 is written as 0x65,
    // 0x02, so the header can disagree with the real payload size.
    Bytes b = GpsBinBlock::Encode(id, payload);
    b[6] = static_cast<uint8_t>(statedLength);
    b[7] = static_cast<uint8_t>(statedLength >> 8);
    return b;
}

// The block with its last byte (the sum's high byte) replaced.
Bytes WithLastByte(Bytes block, uint8_t last)
{
    // The block must not be empty. Every caller passes an encoded block, which has at least its
    // header and sum.
    block.back() = last;
    return block;
}

// One block as the splitter handed it on: its id and the payload cut from its buffer.
struct Reported {
    uint16_t id;
    Bytes payload;
    bool operator==(const Reported&) const = default;
};

// Each stream gets a fresh splitter. On Result::Block the payload is taken as the bytes after an
// 8-byte header and before a 2-byte sum. For a 4-byte payload, Size() is 14 and the payload is
// bytes 8 to 11.
std::vector<Reported> SplitBlocks(const Bytes& stream)
{
    Splitter s;
    std::vector<Reported> out;
    for (uint8_t b : stream)
        if (s.Feed(b) == Result::Block)
            out.push_back({s.Id(), Bytes(s.Data() + 8, s.Data() + s.Size() - 2)});
    return out;
}

TEST(GpsBlockSplitter, TakesEachValidBlockAndDropsTheRest)
{
    const Bytes a = Payload(52, 0x40);
    const Bytes b = Payload(16, 0x60);
    const Bytes good1 = GpsBinBlock::EncodeLine(1, a);
    const Bytes good2 = GpsBinBlock::EncodeLine(2, b);
    const Bytes badSum = WithLastByte(GpsBinBlock::Encode(1, a), 0x7E);

    // 37 bytes of 0xFF sum to 0x24DB: the sum's high byte is '$'.
    const Bytes dollarSum(37, 0xFF);
    // This checks the premise of the two '$'-sum cases: 37 x 0xFF = 9435 = 0x24DB, and its high
    // byte 0x24 is '$'.
    ASSERT_EQ(GpsBinBlock::Checksum(dollarSum) >> 8, '$');

    const struct {
        const char* name;
        Bytes stream;
        std::vector<Reported> blocks;
    } cases[] = {
        {"one block", good1, {{1, a}}},
        {"bad sum, then a good block", Concat({badSum, good2}), {{2, b}}},
        {"noise between blocks", Concat({Text("xx$B$BI$BIz"), good1, Text("\x01\x02$"), good2}), {{1, a}, {2, b}}},
        {"a '$' just before the block", Concat({Text("$"), good1}), {{1, a}}},
        {"'$B' just before the block", Concat({Text("$B"), good2}), {{2, b}}},
        {"unknown id", Concat({GpsBinBlock::EncodeLine(3, a), good2}), {{2, b}}},
        {"unknown id whose sum ends in '$'", Concat({GpsBinBlock::EncodeLine(3, dollarSum), good1}), {{1, a}}},
        {"ids 97 to 99 are blocks too",
         Concat({GpsBinBlock::EncodeLine(97, b), GpsBinBlock::EncodeLine(98, {}), GpsBinBlock::EncodeLine(99, a)}),
         {{97, b}, {98, {}}, {99, a}}},
        {"largest block: 502 payload bytes", GpsBinBlock::EncodeLine(1, Payload(502)), {{1, Payload(502)}}},
        {"503 payload bytes are too many", Concat({GpsBinBlock::EncodeLine(1, Payload(503)), good2}), {{2, b}}},
        {"too long, ending in a '$' sum", Concat({WithLastByte(GpsBinBlock::Encode(2, Payload(600)), '$'), Text("\r\n"), good1}),
         {{1, a}}},
        {"payload with '$', CR and LF", GpsBinBlock::EncodeLine(1, Text("$>\r\n$BIN\r$\n")), {{1, Text("$>\r\n$BIN\r$\n")}}},
        {"empty payload", GpsBinBlock::EncodeLine(2, {}), {{2, {}}}},
    };
    // Each case is split on its own, so a partial block in one case cannot leak into the next.
    for (const auto& c : cases)
        EXPECT_EQ(SplitBlocks(c.stream), c.blocks) << c.name;
}

// Every byte before decidedAt must return None, and the byte at decidedAt must give the result.
// The bytes after it are not fed. For "too long", 502 payload bytes + 8 header + 2 sum = 512 is
// the largest block taken above, so the 513th byte (index 512) of a block stating 520 ends it. For
// the 4-byte payloads, 8 + 4 + 2 = 14 bytes, so the last index is 13.
TEST(GpsBlockSplitter, DecidesAtTheBytesThatShowWhatItIs)
{
    const struct {
        const char* name;
        Bytes stream;
        size_t decidedAt;  // index of the byte that ends it
        Result result;
    } cases[] = {
        {"unknown id: at the eighth byte", GpsBinBlock::Encode(3, Payload(20)), 7, Result::Abandoned},
        {"wrong tag: at the wrong letter", Text("$BIX"), 3, Result::Abandoned},
        {"too long: at byte 513", RawBlock(1, Payload(520), 520), 512, Result::Abandoned},
        {"bad sum: at the last byte", WithLastByte(GpsBinBlock::Encode(1, Payload(4)), 0x7E), 13, Result::BadSum},
        {"good: at the last byte", GpsBinBlock::Encode(2, Payload(4)), 13, Result::Block},
    };
    for (const auto& c : cases) {
        Splitter s;
        for (size_t i = 0; i < c.stream.size(); ++i) {
            const Result r = s.Feed(c.stream[i]);
            if (i < c.decidedAt) {
                // ASSERT stops this case at the first early decision, so later bytes are not
                // checked against a splitter that already gave up.
                ASSERT_EQ(r, Result::None) << c.name << " at " << i;
            } else {
                EXPECT_EQ(r, c.result) << c.name;
                break;
            }
        }
    }
}

// A 210-byte block fills the buffer first, and its results are ignored. After the 14-byte block,
// Data() must hold exactly that block and zeros from index 14 up to kMaxBlock, with nothing left
// over from the longer block.
TEST(GpsBlockSplitter, HandsOnBlocksWithZerosAfterThem)
{
    Splitter s;
    for (uint8_t b : GpsBinBlock::Encode(1, Payload(200, 0x41)))
        s.Feed(b);
    const Bytes shortBlock = GpsBinBlock::Encode(1, Payload(4, 0x41));
    Result last = Result::None;
    for (uint8_t b : shortBlock)
        last = s.Feed(b);
    ASSERT_EQ(last, Result::Block);
    ASSERT_EQ(s.Size(), shortBlock.size());
    EXPECT_EQ(0, std::memcmp(s.Data(), shortBlock.data(), shortBlock.size()));
    for (size_t i = shortBlock.size(); i < Splitter::kMaxBlock; ++i)
        ASSERT_EQ(s.Data()[i], 0) << i;
}

// Line() must be null-terminated, and Length() must equal strlen, so the line end is never part of
// the line.
std::vector<std::string> SplitLines(const Bytes& stream)
{
    CGPSDataReader::LineSplitter s;
    std::vector<std::string> out;
    for (uint8_t b : stream)
        if (s.Feed(b)) {
            EXPECT_EQ(std::strlen(s.Line()), s.Length());
            out.emplace_back(s.Line(), s.Length());
        }
    return out;
}

TEST(GpsLineSplitter, TakesDollarLinesUpTo511Characters)
{
    // l511 is '$' plus 510 characters, 511 in all. l512 is one character longer.
    const std::string l511 = "$" + std::string(510, 'a');
    const std::string l512 = "$" + std::string(511, 'b');
    const struct {
        const char* name;
        std::string stream;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "$GPGGA,1,2\r\n$>\r\n", {"$GPGGA,1,2", "$>"}},
        {"LF alone, CR alone", "$A\n$B\r", {"$A", "$B"}},
        {"text before the '$' is not a line", "junk$X\r\n", {"$X"}},
        {"a '$' inside a line is a character", "$A$B\r\n", {"$A$B"}},
        {"511 characters", l511 + "\r\n", {l511}},
        {"512 characters are refused, the next line is taken", l512 + "\r\n$next\r\n", {"$next"}},
        {"a '$' that overflows a line starts the next", std::string(l511) + "$ok\r\n", {"$ok"}},
        {"a control byte abandons the line", "$AB\x01" "C\r\n$D\r\n", {"$D"}},
        {"a byte above 127 abandons the line", "$AB\x80\r\n$E\r\n", {"$E"}},
        {"127 is a character", "$A\x7F\r\n", {"$A\x7F"}},
        {"\"$BIN\" is a block, not a line", "$BINARY\r\n$BI\r\n", {"$BI"}},
        {"a lone '$'", "$\r\n", {"$"}},
    };
    // The cases show three rules. "$BINARY" starts with "$BIN" and so is never a line, while "$BI"
    // is. An l511 followed directly by '$' is dropped, and that '$' starts "$ok". Bytes below 0x20
    // or above 0x7F abandon the line, but 0x7F is kept.
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(Text(c.stream)), c.lines) << c.name;
}

// A reader that is never started, fed through SplitByte: what its handlers and capture see.
class ReaderSplit : public ::testing::Test {
protected:
    // Handlers are registered for block ids 1 and 2 and for every reply list, and capture is on,
    // so each test can compare what the handlers got with GetReplyText().
    ReaderSplit()
    {
        m_reader->AddBinaryHandler(&OnBlock, 1, this);
        m_reader->AddBinaryHandler(&OnBlock, 2, this);
        m_reader->AddReplyHandler(&OnReply, CGPSDataReader::kAllReplyLists, this);
        m_reader->SetReplyCapture(true);
    }
    // Each byte goes through SplitByte, the single entry that feeds the block and line splitting
    // together.
    void Feed(const Bytes& bytes)
    {
        for (uint8_t b : bytes)
            m_reader->SplitByte(b);
    }
    static void OnBlock(const uint8_t* block, size_t length, void* context)
    {
        // The whole block is stored, header and sum included; the tests compare it with the full
        // encoded block.
        static_cast<ReaderSplit*>(context)->m_blocks.push_back(Bytes(block, block + length));
    }
    static void OnReply(const char* line, void* context)
    {
        static_cast<ReaderSplit*>(context)->m_replies.emplace_back(line);
    }

    std::unique_ptr<CGPSDataReader> m_reader = CreateGpsReader();
    std::vector<Bytes> m_blocks;
    std::vector<std::string> m_replies;
};

// The payload holds two "$>" lines. Only the block is reported: its bytes never reach the reply
// handlers or the capture, and the trailing CR LF adds nothing.
TEST_F(ReaderSplit, APayloadThatLooksLikeAReplyIsNoReply)
{
    const Bytes inside = Text("$>\r\n$> Save Complete\r\n");
    const Bytes block = GpsBinBlock::Encode(1, inside);
    Feed(Concat({block, Text("\r\n")}));
    ASSERT_EQ(m_blocks.size(), 1u);
    EXPECT_EQ(m_blocks[0], block);
    EXPECT_TRUE(m_replies.empty());
    EXPECT_EQ(m_reader->GetReplyText(), "");
}

TEST_F(ReaderSplit, TheTextOfAFailedBlockIsStillRead)
{
    // A block whose sum is wrong, or that is too long, was no block: lines in it are lines.
    Feed(WithLastByte(GpsBinBlock::Encode(2, Text("$>\r\n")), 0x7E));
    EXPECT_EQ(m_replies, std::vector<std::string>{"$>"});
    m_replies.clear();
    // 300 + 13 + 300 = 613 payload bytes, stated as 613, which is past the 502-byte limit. The
    // splitter abandons the block, and the "$>JRAD" line inside it is still read as a line.
    Feed(Concat({RawBlock(2, Concat({Payload(300), Text("$>JRAD,3,OK\r\n"), Payload(300)}), 613), Text("\r\n")}));
    EXPECT_EQ(m_replies, std::vector<std::string>{"$>JRAD,3,OK"});
    EXPECT_TRUE(m_blocks.empty());
}

TEST_F(ReaderSplit, BlocksAndLinesInterleaveWithoutLosingEither)
{
    const Bytes bin1 = GpsBinBlock::Encode(1, GpsBinBlock::Bin1Payload({}));
    const Bytes bin2 = GpsBinBlock::Encode(2, GpsBinBlock::Bin2Payload({}));
    const Bytes bin97 = GpsBinBlock::Encode(97, Payload(8));
    Feed(Concat({bin1, Text("\r\n$>JAPP,WAAS\r\n"), bin97, Text("\r\n"), bin2, Text("\r\n$GPGSA,A,3\r\n")}));
    EXPECT_EQ(m_blocks, (std::vector<Bytes>{bin1, bin2}));  // 97 is checked and dropped
    EXPECT_EQ(m_replies, std::vector<std::string>{"$>JAPP,WAAS"});
    // The "$>" reply went to the handler, and the capture holds only the "$GPGSA" line, kept with
    // its CR LF.
    EXPECT_EQ(m_reader->GetReplyText(), "$GPGSA,A,3\r\n");
}

TEST_F(ReaderSplit, ALineBegunBeforeAClearIsHandledButNotCaptured)
{
    // The line begins before ClearReply and ends after it. Its handler still gets the whole line,
    // but the capture keeps only lines begun after the clear.
    Feed(Text("$>JAPP,WA"));
    m_reader->ClearReply();
    Feed(Text("AS\r\n"));
    EXPECT_EQ(m_replies, std::vector<std::string>{"$>JAPP,WAAS"});  // a command still sees its reply
    EXPECT_EQ(m_reader->GetReplyText(), "");
    Feed(Text("$>JAPP,AUTODIFF\r\n"));
    EXPECT_EQ(m_reader->GetReplyText(), "$>JAPP,AUTODIFF\r\n");
}

}  // namespace
