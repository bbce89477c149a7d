/*
 * Reads the whole file into a zero-filled buffer at open and serves lines from it by offset.
 * m_readPos is where the next line starts and m_lineStart where the last one began, so UnreadLine
 * and SetLinePosition only move offsets. Lines are converted from code page 1252 to UTF-8 unless
 * they are plain ASCII. Once CheckLines is called, each line first read past m_checkedTo is tested
 * for foreign bytes and counted.
 */
#include "foundation/HFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/CVelmoraApp.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Files.h"

namespace {

// Below this size the receiver can send at the faster binary rate.
constexpr uint32_t kFastRateLimitKb = 150;

bool HoldsControl(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), IsForeignTextByte);
}

}  // namespace

bool IsForeignTextByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7F;
}

HFile::HFile(const std::string& fileName, uint32_t openFlags) : CStdioFile(fileName, openFlags) {}

HFile::~HFile() = default;

bool HFile::Open(const std::string& fileName, uint32_t openFlags, CFileException* error,
                 int noPreload, int makeWritable)
{
    m_buffer.reset();
    m_size = 0;
    if (makeWritable) {
        const uint32_t attributes = GetFileAttributes(fileName);
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            !SetFileAttributes(fileName, attributes & ~FILE_ATTRIBUTE_READONLY))
            return false;
        // Clearing the attribute alone does not prove write access, so a read-write open without
        // truncation is tried and closed again before the real open.
        CFile test;
        if (!test.Open(fileName, modeReadWrite | modeNoTruncate))
            return false;
        test.Abort();
    }
    const bool opened = CStdioFile::Open(fileName, openFlags, error);
    // Read state is reset even when the open fails, so a failed open keeps no line position or
    // count from an earlier file.
    m_readPos = 0;
    m_lineStart = 0;
    m_checkLines = false;
    m_checkedTo = 0;
    m_damagedLines = 0;
    if (!opened)
        return false;
    const uint64_t length = GetLength();
    // Lengths beyond UINT32_MAX - 2 are capped, so only that much of a larger file is read.
    m_size = length > UINT32_MAX - 2 ? UINT32_MAX - 2 : static_cast<uint32_t>(length);
    if (noPreload)
        return true;

    m_buffer.reset(new char[static_cast<size_t>(m_size) + 2]());
    // One byte more than the length is asked for, into a buffer two bytes longer, so the data is
    // always followed by at least one zero byte; any growth past the length is ignored.
    const size_t got = fread(m_buffer.get(), 1, static_cast<size_t>(m_size) + 1, m_pStream);
    // A file that shrank since its length was taken ends where the read ended.
    if (got < m_size)
        m_size = static_cast<uint32_t>(got);

    if (theApp.g_CheckFileSizeForGpsRate) {
        // A 149999-byte file gives 149 and rate 2, while 150000 bytes give 150 and rate 1.
        // Clearing the flag leaves the choice to the first preloaded file only.
        theApp.g_GpsBinRate = m_size / 1000 < kFastRateLimitKb ? 2 : 1;
        theApp.g_CheckFileSizeForGpsRate = 0;
    }
    return true;
}

bool HFile::ReadLine(std::string& line)
{
    m_lineStart = m_readPos;
    line.clear();
    if (!m_buffer || m_readPos >= m_size)
        return false;
    const char* start = m_buffer.get() + m_readPos;
    const size_t left = m_size - m_readPos;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', left));
    m_readPos += static_cast<uint32_t>(newline ? newline - start + 1 : left);
    const size_t length = LineBytes(m_lineStart, m_readPos).size();
    // The m_checkedTo test keeps a line read again after UnreadLine from being counted twice.
    if (m_checkLines && m_lineStart >= m_checkedTo) {
        m_checkedTo = m_readPos;
        if (HoldsControl(std::string_view(start, length)))
            ++m_damagedLines;
    }
    // Plain ASCII, as job files, marks and waypoints almost always are, is its own UTF-8.
    bool ascii = true;
    for (size_t i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(start[i]) < 0x80;
    if (ascii)
        line.assign(start, length);
    else
        line = plat::Cp1252ToUtf8(std::string_view(start, length));
    // A last line without a line end counts only when it holds something.
    return newline || !line.empty();
}

void HFile::UnreadLine()
{
    m_readPos = m_lineStart;
}

std::string_view HFile::LineBytes(uint32_t from, uint32_t next) const
{
    std::string_view bytes(m_buffer.get() + from, next - from);
    if (!bytes.empty() && bytes.back() == '\n') {
        bytes.remove_suffix(1);
        if (!bytes.empty() && bytes.back() == '\r')
            bytes.remove_suffix(1);
    }
    return bytes;
}

void HFile::CheckLines()
{
    m_checkLines = true;
    m_checkedTo = m_readPos;
    m_damagedLines = 0;
}

bool HFile::IsLastLineDamaged() const
{
    if (!m_checkLines || m_readPos == m_lineStart)
        return false;
    return m_buffer[m_readPos - 1] != '\n' || HoldsControl(LineBytes(m_lineStart, m_readPos));
}

bool HFile::EndsWithLineEnd() const
{
    return !m_buffer || m_size == 0 || m_buffer[m_size - 1] == '\n';
}

double HFile::GetReadFraction() const
{
    return m_size == 0 ? 1.0 : static_cast<double>(m_readPos) / m_size;
}
