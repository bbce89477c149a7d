/*
 * Reads and writes lines of text stored either as UTF-16 little-endian behind an FF FE mark or as
 * 8-bit bytes in code page 1252 or UTF-8, handing lines to and from callers as UTF-8. Open settles
 * the format: a text-mode read is probed for the mark and, when it has one, opened as binary and
 * remembered as UTF-16. The flags Open keeps decide how WriteString encodes. The free functions
 * convert between 16-bit strings and code-page bytes in caller buffers.
 */
#include "foundation/CStdioFileEx.h"

#include <cstring>

#include "platform/kernel/CodePage.h"

namespace {

constexpr size_t kLineBytes = 4095;

int PageOf(int codePage)
{
    return codePage == CP_UTF8 ? CP_UTF8 : CP_1252;
}

std::u16string_view WideView(const char16_t* wide)
{
    size_t n = 0;
    while (wide[n])
        ++n;
    return {wide, n};
}

}  // namespace

CStdioFileEx::CStdioFileEx(const std::string& fileName, uint32_t openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        throw error;
}

uint32_t CStdioFileEx::AdjustOpenFlags(const std::string& fileName, uint32_t openFlags)
{
    m_isUtf16 = false;
    if ((openFlags & typeText) && !(openFlags & (modeCreate | modeWrite))) {
        m_isUtf16 = HasUnicodeMark(fileName);
        // Binary mode keeps text-mode line-end translation away from the bytes of 16-bit units;
        // files opened to create or write are never probed.
        if (m_isUtf16)
            openFlags = (openFlags & ~static_cast<uint32_t>(typeText)) | typeBinary;
    }
    m_flags = openFlags;
    return openFlags;
}

bool CStdioFileEx::Open(const std::string& fileName, uint32_t openFlags, CFileException* error)
{
    // The stream itself never sees the class's own flag.
    const uint32_t adjusted = AdjustOpenFlags(fileName, openFlags);
    return CStdioFile::Open(fileName, adjusted & ~typeUtf16Write, error);
}

bool CStdioFileEx::HasUnicodeMark(const std::string& fileName)
{
    CFile file;
    if (!file.Open(fileName, modeRead))
        return false;
    unsigned char mark[2] = {};
    bool has = false;
    try {
        has = file.Read(mark, 2) == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
    } catch (const CFileException&) {
        has = false;
    }
    // Abort closes the probe without throwing, so any failure ends in false.
    file.Abort();
    return has;
}

int CStdioFileEx::EffectiveCodePage() const
{
    return m_codePage == -1 ? GetACP() : PageOf(m_codePage);
}

bool CStdioFileEx::ReadString(std::string& line)
{
    if (!IsOpen())
        throw CFileException(CFileException::invalidFile, 6, m_path);
    if (m_isUtf16) {
        // At the start of the file the mark's two bytes are skipped so they never appear as a
        // character.
        if (GetPosition() == 0) {
            unsigned char mark[2];
            Read(mark, 2);
        }
        std::u16string units;
        unsigned char pair[2];
        bool any = false;
        // Units are built low byte first, and a trailing odd byte ends the loop unused. Example:
        // 41 00 0D 00 0A 00 gives A, CR, LF, which is stripped to A.
        while (Read(pair, 2) == 2) {
            any = true;
            const char16_t unit = static_cast<char16_t>(pair[0] | (pair[1] << 8));
            units += unit;
            if (unit == u'\n')
                break;
        }
        if (!any)
            return false;
        if (units.size() >= 2 && units.compare(units.size() - 2, 2, u"\r\n") == 0)
            units.resize(units.size() - 2);
        else if (!units.empty() && (units.back() == u'\r' || units.back() == u'\n'))
            units.pop_back();
        line = plat::Utf16ToUtf8(units);
        return true;
    }

    std::string bytes;
    int c;
    // The 4095-byte cap returns a longer line in pieces of at most that size.
    while (bytes.size() < kLineBytes && (c = fgetc(m_pStream)) != EOF) {
        bytes += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (bytes.empty())
        return false;
    if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0)
        bytes.resize(bytes.size() - 2);
    else if (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n'))
        bytes.pop_back();
    line = plat::Utf16ToUtf8(plat::BytesToUtf16(bytes, EffectiveCodePage()));
    return true;
}

void CStdioFileEx::WriteString(const std::string& text)
{
    if (m_flags & typeUtf16Write) {
        if (!IsOpen())
            return;
        // The mark goes only at position 0, so appending adds none; this path translates no line
        // ends.
        if (GetPosition() == 0)
            Write("\xFF\xFE", 2);
        const std::string bytes = plat::Utf8ToUtf16LeBytes(text);
        Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return;
    }
    std::string bytes = plat::Utf16ToBytes(plat::Utf8ToUtf16(text), EffectiveCodePage());
    if (bytes.empty())
        return;
    // In text mode each LF gains a CR before it: a LF b is written as a CR LF b.
    if (IsTextMode()) {
        std::string translated;
        for (char ch : bytes) {
            if (ch == '\n')
                translated += '\r';
            translated += ch;
        }
        bytes.swap(translated);
    }
    Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

uint32_t CStdioFileEx::GetCharacterCount() const
{
    if (!IsOpen())
        return 0;
    const uint64_t length = GetLength();
    if (m_isUtf16)
        return length < 2 ? 0 : static_cast<uint32_t>((length - 2) / 2);
    return static_cast<uint32_t>(length);
}

int WideFromBytes(const char* bytes, char16_t* wide, int wideChars, int codePage)
{
    if (!bytes || !wide || wideChars < 1)
        return 0;
    // Both -1 and CP_ACP mean 1252 here, not the system's page; cutting to wideChars - 1 units
    // leaves room for the terminator.
    const std::u16string converted =
        plat::BytesToUtf16(bytes, codePage == -1 || codePage == CP_ACP ? CP_1252 : PageOf(codePage));
    const size_t n = std::min(converted.size(), static_cast<size_t>(wideChars - 1));
    std::memcpy(wide, converted.data(), n * sizeof(char16_t));
    wide[n] = 0;
    return static_cast<int>(n);
}

int BytesFromWide(const char16_t* wide, char* bytes, int byteCount, int codePage)
{
    if (!wide || !bytes || byteCount < 1)
        return 0;
    const std::string converted =
        plat::Utf16ToBytes(WideView(wide), codePage == -1 || codePage == CP_ACP ? CP_1252 : PageOf(codePage));
    size_t n = std::min(converted.size(), static_cast<size_t>(byteCount - 1));
    // Backing off over continuation bytes (10xxxxxx) keeps a cut from splitting a UTF-8 sequence.
    // Example: é is C3 A9, and with byteCount 2 only one byte fits, so n drops to 0 and an empty
    // string is written.
    if (PageOf(codePage) == CP_UTF8)
        while (n > 0 && n < converted.size() && (static_cast<unsigned char>(converted[n]) & 0xC0) == 0x80)
            --n;  // never half a character
    std::memcpy(bytes, converted.data(), n);
    bytes[n] = '\0';
    return static_cast<int>(n);
}

int BytesNeededForWide(const char16_t* wide, int codePage)
{
    if (!wide)
        return 0;
    return static_cast<int>(
        plat::Utf16ToBytes(WideView(wide), codePage == -1 || codePage == CP_ACP ? CP_1252 : PageOf(codePage))
            .size() +
        1);
}

int GetUserAnsiCodePage()
{
    return GetACP();
}
