#include "foundation/HFile.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/CVelmoraApp.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Files.h"

namespace {

// Below this size the receiver can send at the faster binary rate.
constexpr uint32_t kFastRateLimitKb = 150;

}  // namespace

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
        CFile test;
        if (!test.Open(fileName, modeReadWrite | modeNoTruncate))
            return false;
        test.Abort();
    }
    const bool opened = CStdioFile::Open(fileName, openFlags, error);
    m_readPos = 0;
    m_lineStart = 0;
    if (!opened)
        return false;
    const uint64_t length = GetLength();
    m_size = length > UINT32_MAX - 2 ? UINT32_MAX - 2 : static_cast<uint32_t>(length);
    if (noPreload)
        return true;

    m_buffer.reset(new char[static_cast<size_t>(m_size) + 2]());
    const size_t got = fread(m_buffer.get(), 1, static_cast<size_t>(m_size) + 1, m_pStream);
    // A file that shrank since its length was taken ends where the read ended.
    if (got < m_size)
        m_size = static_cast<uint32_t>(got);

    if (theApp.g_CheckFileSizeForGpsRate) {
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
    size_t length = newline ? static_cast<size_t>(newline - start) : left;
    m_readPos += static_cast<uint32_t>(newline ? length + 1 : length);
    if (newline && length > 0 && start[length - 1] == '\r')
        --length;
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

double HFile::GetReadFraction() const
{
    return m_size == 0 ? 1.0 : static_cast<double>(m_readPos) / m_size;
}
