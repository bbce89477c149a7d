#include "foundation/HFile.h"

#include <cstdio>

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
    if (!m_buffer)
        return false;
    std::string bytes;
    for (;;) {
        if (m_readPos >= m_size) {
            line = plat::Cp1252ToUtf8(bytes);
            return !line.empty();
        }
        const char c = m_buffer[m_readPos++];
        if (c == '\n')
            break;
        bytes += c;
    }
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    line = plat::Cp1252ToUtf8(bytes);
    return true;
}

void HFile::UnreadLine()
{
    m_readPos = m_lineStart;
}

double HFile::GetReadFraction() const
{
    return m_size == 0 ? 1.0 : static_cast<double>(m_readPos) / m_size;
}
