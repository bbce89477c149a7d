#pragma once
// Text files that are either UTF-16 with a byte-order mark or 8-bit text in a code page, read
// and written as UTF-8 lines: the language message files come this way.
#include <cstdint>
#include <string>

#include "platform/kernel/CFile.h"

class CStdioFileEx : public CStdioFile {
public:
    // Writes UTF-16 with a byte-order mark instead of code-page bytes.
    static constexpr uint32_t typeUtf16Write = 0x20000;

    CStdioFileEx() = default;
    // Opens (flags adjusted as Open does) or throws CFileException.
    CStdioFileEx(const std::string& fileName, uint32_t openFlags);
    ~CStdioFileEx() override = default;

    bool Open(const std::string& fileName, uint32_t openFlags, CFileException* error = nullptr) override;
    // The next line without its line end; false at the end. An 8-bit line longer than 4095
    // bytes comes back in pieces.
    bool ReadString(std::string& line) override;
    void WriteString(const std::string& text) override;

    // The code page of 8-bit text: -1 (the system's, 1252), 1252 or 65001 (UTF-8).
    void UseCodePage(int codePage) { m_codePage = codePage; }
    // Characters in the file: 0 when none is open, (length - 2) / 2 for UTF-16, else the length.
    uint32_t GetCharacterCount() const;
    bool IsUtf16() const { return m_isUtf16; }

    // Whether a file starts with the bytes FF FE.
    static bool HasUnicodeMark(const std::string& fileName);

private:
    uint32_t AdjustOpenFlags(const std::string& fileName, uint32_t openFlags);
    int EffectiveCodePage() const;

    bool m_isUtf16 = false;
    uint32_t m_flags = 0;
    int m_codePage = -1;
};

// Code-page conversions into and out of caller buffers of 16-bit characters. Each result
// counts characters or bytes written without the terminator, which is always written when the
// buffer has room for one.
int WideFromBytes(const char* bytes, char16_t* wide, int wideChars, int codePage);
int BytesFromWide(const char16_t* wide, char* bytes, int byteCount, int codePage);
// Bytes a conversion needs, terminator included.
int BytesNeededForWide(const char16_t* wide, int codePage);
// The ANSI code page of the user's locale: 1252.
int GetUserAnsiCodePage();
