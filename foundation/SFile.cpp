/*
 * Reads a stdio text file byte by byte into lines passed through Cp1252ToUtf8, keeping each line's
 * start so UnreadLine can seek back, and reports progress against the length taken in Open.
 */
#include "foundation/SFile.h"

#include "platform/kernel/CodePage.h"

SFile::SFile(const std::string& fileName, uint32_t openFlags) : CStdioFile(fileName, openFlags) {}

bool SFile::Open(const std::string& fileName, uint32_t openFlags, CFileException* error)
{
    if (!CStdioFile::Open(fileName, openFlags, error))
        return false;
    const uint64_t length = GetLength();
    m_length = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
    return true;
}

bool SFile::ReadLine(std::string& line)
{
    line.clear();
    if (!IsOpen())
        return false;
    m_lineStart = static_cast<int32_t>(GetPosition());
    std::string bytes;
    char c;
    for (;;) {
        if (Read(&c, 1) == 0) {
            line = plat::Cp1252ToUtf8(bytes);
            // A last line without '\n' counts only when it is not empty.
            return !line.empty();
        }
        if (c == '\n')
            break;
        bytes += c;
    }
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    line = plat::Cp1252ToUtf8(bytes);
    return true;
}

void SFile::UnreadLine()
{
    if (IsOpen())
        Seek(m_lineStart, begin);
}

double SFile::GetReadFraction() const
{
    // A file opened by the constructor keeps length 0 and reports 1.0.
    return m_length == 0 ? 1.0 : static_cast<double>(GetPosition()) / m_length;
}
