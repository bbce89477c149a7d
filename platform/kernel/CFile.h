#pragma once
// The framework's file classes over a C stream, by Windows path text. CFile reads and writes
// bytes; failures of Read, Write, Seek and Flush throw CFileException (catch it by reference),
// Open reports them in the exception object it is given. Of the share modes only shareExclusive
// is enforced, by an advisory lock held while the file is open: another exclusive open fails
// with a sharing violation, but a program that takes no lock is not kept out.
#include <cstdint>
#include <cstdio>
#include <string>

class CFileException {
public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException() = default;
    CFileException(int cause, int32_t osError, std::string fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
    {
    }
    virtual ~CFileException() = default;

    // The system's text for the OS error, else a text for the cause.
    std::string GetErrorMessage() const;
    static int OsErrorToException(uint32_t osError);

    int m_cause = none;
    int32_t m_lOsError = -1;
    std::string m_strFileName;
};

class CFile {
public:
    enum OpenFlags : uint32_t {
        modeRead = 0x0,
        modeWrite = 0x1,
        modeReadWrite = 0x2,
        shareCompat = 0x0,
        shareExclusive = 0x10,
        shareDenyWrite = 0x20,
        shareDenyRead = 0x30,
        shareDenyNone = 0x40,
        kShareMask = 0x70,
        modeNoInherit = 0x80,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : uint32_t { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens or throws CFileException.
    CFile(const std::string& fileName, uint32_t openFlags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    virtual bool Open(const std::string& fileName, uint32_t openFlags, CFileException* error = nullptr);
    virtual uint32_t Read(void* buffer, uint32_t count);
    virtual void Write(const void* buffer, uint32_t count);
    virtual uint64_t Seek(int64_t offset, uint32_t from);
    uint64_t SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    virtual uint64_t GetLength() const;
    virtual uint64_t GetPosition() const;
    // Hands what the stream holds to the operating system (it survives the process, not a
    // power cut).
    virtual void Flush();
    // Flush, then waits until the file's data are on the disk (a device that cannot be synced,
    // a pipe or a terminal, counts as done).
    void FlushToDisk();
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();

    bool IsOpen() const { return m_pStream != nullptr; }
    // The path as given to Open, in Windows form.
    std::string GetFilePath() const { return m_path; }

    FILE* m_pStream = nullptr;

protected:
    [[noreturn]] void ThrowFromErrno(int err) const;
    std::string m_path;
    uint32_t m_openFlags = 0;
};

// A text file. ReadString and WriteString take UTF-8 and keep code page 1252 on disk; in text
// mode (the default, typeText) a line read loses its CR LF and a written "\n" becomes CR LF; in
// binary mode only the LF is handled.
class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    CStdioFile(const std::string& fileName, uint32_t openFlags) : CFile(fileName, openFlags) {}

    // The next line without its line end; false at the end of the file.
    virtual bool ReadString(std::string& line);
    virtual void WriteString(const std::string& text);

protected:
    bool IsTextMode() const { return !(m_openFlags & typeBinary); }
};
