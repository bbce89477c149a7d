/*
 * Opens, reads, writes and seeks files through a C stdio stream over a POSIX descriptor, and
 * reports each failure as a Windows error code inside CFileException. Open maps the framework's
 * mode and share flags to open flags, refuses directories, tells a missing file from a missing
 * folder, locks exclusive opens and only then truncates. Read, Write, Seek and Close all work on
 * the stream that Open leaves behind. CStdioFile adds line reading and writing in code page 1252,
 * with CR LF translation in text mode.
 */
#include "platform/kernel/CFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/kernel/CodePage.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinPath.h"

namespace {

struct CauseText {
    int cause;
    const char* text;
};

// Fallback texts by cause, used when there is no OS code or it has no system text; a cause missing
// from this table gets the generic text.
constexpr CauseText kCauseTexts[] = {
    {CFileException::none, "No error occurred."},
    {CFileException::genericException, "An unspecified error occurred."},
    {CFileException::fileNotFound, "The file could not be located."},
    {CFileException::badPath, "All or part of the path is invalid."},
    {CFileException::tooManyOpenFiles, "The permitted number of open files was exceeded."},
    {CFileException::accessDenied, "The file could not be accessed."},
    {CFileException::invalidFile, "There was an attempt to use an invalid file handle."},
    {CFileException::badSeek, "There was an error trying to set the file pointer."},
    {CFileException::hardIO, "There was a hardware error."},
    {CFileException::sharingViolation, "A sharing violation occurred."},
    {CFileException::diskFull, "The disk is full."},
    {CFileException::endOfFile, "The end of file was reached."},
};

}  // namespace

std::string CFileException::GetErrorMessage() const
{
    // The system's own message wins when there is a positive OS code that has text.
    if (m_lOsError > 0) {
        std::string text = FormatSystemMessage(static_cast<uint32_t>(m_lOsError));
        if (!text.empty())
            return text;
    }
    for (const CauseText& entry : kCauseTexts)
        if (entry.cause == m_cause)
            return entry.text;
    return "An unspecified error occurred.";
}

int CFileException::OsErrorToException(uint32_t osError)
{
    // Several OS codes share one cause: a drive that is not ready counts as a bad path, and a
    // write-protected disk as access denied.
    switch (osError) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_GEN_FAILURE:
    case ERROR_CRC: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

CFile::CFile(const std::string& fileName, uint32_t openFlags)
{
    // A constructor cannot return false, so a failed open throws the exception that Open filled
    // in.
    CFileException error;
    if (!CFile::Open(fileName, openFlags, &error))
        throw error;
}

CFile::~CFile()
{
    // Abort ignores close errors, so destruction does not throw.
    Abort();
}

bool CFile::Open(const std::string& fileName, uint32_t openFlags, CFileException* error)
{
    Abort();
    // Every failure sets the thread's last error and, when error is given, fills it with the
    // mapped cause, the OS code and the name as passed in.
    auto fail = [&](uint32_t osError) {
        SetLastError(osError);
        if (error)
            *error = CFileException(CFileException::OsErrorToException(osError),
                                    static_cast<int32_t>(osError), fileName);
        return false;
    };
    const std::string native = plat::NativePath(fileName);
    if (native.empty())
        return fail(GetLastError());

    int flags = O_CLOEXEC;
    const char* mode;
    // The low two bits choose both the access and a matching stdio mode; any value other than
    // write or read-write opens read-only.
    switch (openFlags & 0x3) {
    case modeWrite:
        flags |= O_WRONLY;
        // fdopen with "wb" does not truncate, so the file stays as open left it.
        mode = "wb";
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        mode = "r+b";
        break;
    default:
        flags |= O_RDONLY;
        mode = "rb";
        break;
    }
    const bool exclusive = (openFlags & kShareMask) == shareExclusive;
    // An exclusive open truncates only once it holds the lock: a file held elsewhere is kept.
    bool truncate = false;
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate)) {
            if (exclusive)
                truncate = true;
            else
                flags |= O_TRUNC;
        }
    }
    struct stat st{};
    // A directory is refused as access denied before open is tried, because a read-only open of a
    // directory would otherwise succeed.
    if (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    const int fd = open(native.c_str(), flags, 0666);
    if (fd < 0) {
        const int err = errno;
        // A missing file is told apart from a missing folder by checking the parent: for
        // /data/logs/a.log, an existing /data/logs gives file not found, otherwise path not found.
        if (err == ENOENT) {
            // A slash at position 0 checks the root itself; a name with no slash counts as a
            // missing folder.
            const size_t slash = native.rfind('/');
            struct stat parent{};
            const bool folderThere = slash != std::string::npos &&
                                     stat(native.substr(0, slash == 0 ? 1 : slash).c_str(), &parent) == 0;
            return fail(folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        }
        return fail(plat::Win32ErrorFromErrno(err));
    }
    // An exclusive open holds an advisory lock for as long as the file is open, so a second
    // exclusive open of the file, here or by another process that locks, fails as a sharing
    // violation. A program that takes no lock is not seen.
    if (exclusive && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        // A lock held elsewhere gives EWOULDBLOCK, which is reported as a sharing violation; other
        // lock errors are mapped from errno.
        return fail(err == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : plat::Win32ErrorFromErrno(err));
    }
    // Each failure after open closes the descriptor, which also releases the lock, so nothing is
    // left open.
    if (truncate && ftruncate(fd, 0) != 0) {
        const int err = errno;
        close(fd);
        return fail(plat::Win32ErrorFromErrno(err));
    }
    // From here on the stream owns the descriptor, and closing the stream closes both.
    m_pStream = fdopen(fd, mode);
    if (!m_pStream) {
        const int err = errno;
        close(fd);
        return fail(plat::Win32ErrorFromErrno(err));
    }
    m_path = fileName;
    m_openFlags = openFlags;
    return true;
}

void CFile::ThrowFromErrno(int err) const
{
    const uint32_t osError = plat::Win32ErrorFromErrno(err);
    SetLastError(osError);
    throw CFileException(CFileException::OsErrorToException(osError), static_cast<int32_t>(osError), m_path);
}

uint32_t CFile::Read(void* buffer, uint32_t count)
{
    // Reading without an open stream throws invalidFile rather than returning zero.
    if (!m_pStream)
        throw CFileException(CFileException::invalidFile, static_cast<int32_t>(ERROR_INVALID_HANDLE), m_path);
    if (count == 0)
        return 0;
    const size_t n = fread(buffer, 1, count, m_pStream);
    // A short count alone means end of file and is returned as it is; only a stream error throws,
    // after the error flag is cleared so the stream can be used again.
    if (n < count && ferror(m_pStream)) {
        const int err = errno;
        clearerr(m_pStream);
        ThrowFromErrno(err);
    }
    return static_cast<uint32_t>(n);
}

void CFile::Write(const void* buffer, uint32_t count)
{
    if (!m_pStream)
        throw CFileException(CFileException::invalidFile, static_cast<int32_t>(ERROR_INVALID_HANDLE), m_path);
    if (count == 0)
        return;
    // A short write always throws, with the error cleared from the stream first.
    if (fwrite(buffer, 1, count, m_pStream) != count) {
        const int err = errno;
        clearerr(m_pStream);
        ThrowFromErrno(err);
    }
}

uint64_t CFile::Seek(int64_t offset, uint32_t from)
{
    if (!m_pStream)
        throw CFileException(CFileException::invalidFile, static_cast<int32_t>(ERROR_INVALID_HANDLE), m_path);
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    if (fseeko(m_pStream, static_cast<off_t>(offset), whence) != 0) {
        // EINVAL, such as a position before the start, is reported as a negative seek rather than
        // through the general errno mapping.
        if (errno == EINVAL) {
            SetLastError(ERROR_NEGATIVE_SEEK);
            throw CFileException(CFileException::badSeek, static_cast<int32_t>(ERROR_NEGATIVE_SEEK), m_path);
        }
        ThrowFromErrno(errno);
    }
    return GetPosition();
}

uint64_t CFile::GetLength() const
{
    if (!m_pStream)
        return 0;
    // Buffered writes are flushed first so that fstat's size includes them; a closed file or a
    // failed fstat reads as 0.
    fflush(m_pStream);
    struct stat st{};
    if (fstat(fileno(m_pStream), &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

uint64_t CFile::GetPosition() const
{
    if (!m_pStream)
        return 0;
    const off_t position = ftello(m_pStream);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

void CFile::Flush()
{
    if (m_pStream && fflush(m_pStream) != 0)
        ThrowFromErrno(errno);
}

void CFile::FlushToDisk()
{
    Flush();
    // An fsync that fails with EINVAL or EROFS, on a file that cannot be synced, is ignored; the
    // data has still been flushed to the system.
    if (m_pStream && fsync(fileno(m_pStream)) != 0 && errno != EINVAL && errno != EROFS)
        ThrowFromErrno(errno);
}

void CFile::Close()
{
    if (!m_pStream)
        return;
    FILE* stream = m_pStream;
    // The stream is forgotten before fclose, so the file counts as closed even when closing
    // throws, and a later Abort does nothing.
    m_pStream = nullptr;
    if (fclose(stream) != 0)
        ThrowFromErrno(errno);
}

void CFile::Abort()
{
    if (m_pStream) {
        fclose(m_pStream);
        m_pStream = nullptr;
    }
}

bool CStdioFile::ReadString(std::string& line)
{
    if (!m_pStream)
        throw CFileException(CFileException::invalidFile, static_cast<int32_t>(ERROR_INVALID_HANDLE), m_path);
    std::string bytes;
    int c;
    bool any = false;
    // Reads byte by byte up to the newline, which is not kept; the last line may end without one.
    while ((c = fgetc(m_pStream)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        bytes += static_cast<char>(c);
    }
    if (ferror(m_pStream)) {
        const int err = errno;
        clearerr(m_pStream);
        ThrowFromErrno(err);
    }
    // False only at end of file with nothing read; an empty line still returns true.
    if (!any)
        return false;
    // Text mode drops one carriage return before the newline, so CR LF lines and LF lines read the
    // same.
    if (IsTextMode() && !bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    // The file's bytes are code page 1252 and come back as UTF-8.
    line = plat::Cp1252ToUtf8(bytes);
    return true;
}

void CStdioFile::WriteString(const std::string& text)
{
    std::string bytes = plat::Utf8ToCp1252(text);
    if (IsTextMode()) {
        std::string translated;
        translated.reserve(bytes.size() + 8);
        for (char c : bytes) {
            // Text mode writes each LF as CR LF: 'a', LF, 'b' goes out as 'a', CR, LF, 'b'.
            if (c == '\n')
                translated += '\r';
            translated += c;
        }
        bytes.swap(translated);
    }
    Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}
