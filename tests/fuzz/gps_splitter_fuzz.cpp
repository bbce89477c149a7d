// The GPS receiver's byte stream through the block and line splitters, alone and as the reader
// runs them: no input may crash them, overrun a buffer, or hand on a block or line that is not one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "devices/CGPSDataReader.h"
#include "tests/fuzz/FuzzRequire.h"

namespace {

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Checks the block layout byte by byte: "$BIN", the id at offset 4, the payload length at 6, the
// payload from 8, then a 16-bit sum of the payload bytes, so the length must equal the payload
// plus the overhead.
void CheckBlock(const uint8_t* block, size_t length, bool zerosAfter)
{
    Require(length >= CGPSDataReader::BinarySplitter::kOverhead && length <= CGPSDataReader::kBufferSize);
    Require(std::memcmp(block, "$BIN", 4) == 0);
    Require(CGPSDataReader::BinarySplitter::IsAcceptedId(Le16(block + 4)));
    const size_t payload = Le16(block + 6);
    Require(payload + CGPSDataReader::BinarySplitter::kOverhead == length);
    // The sum wraps at 16 bits: payload bytes 0xFF, 0xFF and 0x02 give 0x0200.
    uint16_t sum = 0;
    for (size_t i = 0; i < payload; ++i)
        sum = static_cast<uint16_t>(sum + block[8 + i]);
    Require(sum == Le16(block + 8 + payload));
    // With zerosAfter, every byte from the block's end to kBufferSize must be 0.
    if (zerosAfter)
        for (size_t i = length; i < CGPSDataReader::kBufferSize; ++i)
            Require(block[i] == 0);
}

// A line must start with '$', hold only bytes 32 to 127, end in a NUL exactly at length, and not
// begin like a binary block.
void CheckLine(const char* line, size_t length)
{
    Require(length >= 1 && length <= CGPSDataReader::LineSplitter::kMaxLine);
    Require(std::strlen(line) == length);
    Require(line[0] == '$');
    for (size_t i = 0; i < length; ++i)
        Require(static_cast<uint8_t>(line[i]) >= 32 && static_cast<uint8_t>(line[i]) <= 127);
    Require(length < 4 || std::memcmp(line, "$BIN", 4) != 0);
}

// Registered only for ids 1 and 2, so the reader must hand on nothing else here.
void OnBlock(const uint8_t* block, size_t length, void*)
{
    CheckBlock(block, length, true);
    Require(Le16(block + 4) == 1 || Le16(block + 4) == 2);
}

void OnReply(const char* line, void*)
{
    CheckLine(line, std::strlen(line));
    // A captured reply is a line whose second character is '>'.
    Require(line[1] == '>');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Splitter = CGPSDataReader::BinarySplitter;
    Splitter blocks;
    CGPSDataReader::LineSplitter lines;
    for (size_t i = 0; i < size; ++i) {
        switch (blocks.Feed(data[i])) {
        case Splitter::Result::Block:
            CheckBlock(blocks.Data(), blocks.Size(), true);
            break;
        case Splitter::Result::BadSum:
        case Splitter::Result::Abandoned:
            // A block refused for its sum or given up still keeps no more withheld bytes than a
            // payload can hold.
            Require(blocks.Withheld().size() <= Splitter::kMaxBlock - Splitter::kHeaderSize);
            break;
        case Splitter::Result::None:
            break;
        }
        if (lines.Feed(data[i]))
            CheckLine(lines.Line(), lines.Length());
    }

    // The reader is built once with its handlers and kept for the whole run, so whatever it holds
    // after one input meets the next.
    static std::unique_ptr<CGPSDataReader> reader = [] {
        auto r = CreateGpsReader();
        r->AddBinaryHandler(&OnBlock, 1, nullptr);
        r->AddBinaryHandler(&OnBlock, 2, nullptr);
        r->AddReplyHandler(&OnReply, CGPSDataReader::kAllReplyLists, nullptr);
        r->SetReplyCapture(true);
        return r;
    }();
    for (size_t i = 0; i < size; ++i)
        reader->SplitByte(data[i]);
    const std::string reply = reader->GetReplyText();
    // The captured reply is empty, or a '$' line ending in a carriage return and line feed, at
    // most kMaxLine plus those two bytes.
    Require(reply.empty() || (reply.size() <= CGPSDataReader::LineSplitter::kMaxLine + 2 && reply[0] == '$' &&
                              reply.compare(reply.size() - 2, 2, "\r\n") == 0));
    return 0;
}
