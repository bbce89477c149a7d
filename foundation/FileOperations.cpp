/*
 * Copies, moves, renames and recursively deletes files and folder trees on Windows paths through
 * the platform's file calls. Each public operation wraps its work in Run, which turns a thrown
 * CFExeption into a bool and keeps its text and code. The inner helpers throw rather than return a
 * status, so a failure anywhere in a tree stops the walk. Transfer resolves both paths and hands
 * the work to CopyTree or CopyFileTo; a move copies each file and then deletes its source through
 * DeleteFileChecked. The flags for overwrite, asking about read-only files, depth and skipping are
 * state shared between calls.
 */
#include "foundation/FileOperations.h"

#include <algorithm>
#include <climits>

#include "foundation/PathHelpers.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/UserPrompt.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinPath.h"

namespace {

std::string WithBackslash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

std::string WithoutBackslash(std::string path)
{
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

std::string LastName(const std::string& path)
{
    const std::string trimmed = WithoutBackslash(path);
    const size_t slash = trimmed.find_last_of("\\:");
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('\\');
    // Keeps the trailing backslash so that a bare name can be appended; a path without a backslash
    // gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsDotEntry(const std::string& name)
{
    return name == "." || name == "..";
}

}  // namespace

FileOperations::FileOperations()
{
    Reset();
}

template <typename Step>
bool FileOperations::Run(Step step)
{
    try {
        // A cancel, as IsCancel judges it, counts as success, but the error text and code are
        // still replaced.
        step();
        return true;
    } catch (const CFExeption& e) {
        m_lastErrorText = e.m_message;
        m_lastErrorCode = e.m_code;
        // The class's own texts carry code 0 too; they are failures all the same.
        return e.IsCancel();
    }
}

bool FileOperations::Reset()
{
    m_lastErrorText = "No error";
    m_lastErrorCode = 0;
    m_askIfReadOnly = false;
    m_overwrite = false;
    m_skipped = false;
    // m_fileCount is left unchanged, so the progress count carries on across operations.
    m_depth = -1;
    return true;
}

bool FileOperations::SetProgressCallback(ProgressCallback callback)
{
    m_callback = std::move(callback);
    return true;
}

void FileOperations::ThrowSystemError() const
{
    const uint32_t code = GetLastError();
    throw CFExeption(FormatSystemMessage(code), static_cast<int>(code));
}

// Returns 0 for a missing path, 1 for a file, 2 for a folder and -1 for any other failure, with
// the system's last error left for ThrowSystemError.
int FileOperations::PathType(const std::string& path) const
{
    const uint32_t attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const uint32_t error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : -1;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
}

void FileOperations::CountFile()
{
    ++m_fileCount;
    if (m_callback)
        m_callback(m_fileCount);
}

std::string FileOperations::NextCopyName(const std::string& title, const std::string& extension)
{
    // The names step as follows: a gives Copy of a; Copy of a has no '(', so it gives Copy (1) of
    // a from the text after its first eight characters; Copy (1) of a gives Copy (2) of a once the
    // leading " of " of the rest is dropped.
    if (title.find("Copy ") == std::string::npos)
        return "Copy of " + title + extension;
    const size_t open = title.find('(');
    const size_t close = open == std::string::npos ? std::string::npos : title.find(')', open);
    if (close == std::string::npos) {
        // No number in parentheses (a '(' without ')' included): the first copy number.
        return "Copy (1) of " + (title.size() > 8 ? title.substr(8) : std::string()) + extension;
    }
    long long n = 0;
    // Reading stops at the first non-digit. The number saturates at INT_MAX, so from there on the
    // next name equals the current one, which CopyFileTo treats as running out of numbers.
    for (size_t i = open + 1; i < close && title[i] >= '0' && title[i] <= '9'; ++i)
        n = std::min<long long>(n * 10 + (title[i] - '0'), INT_MAX);
    std::string rest = title.substr(close + 1);
    if (rest.compare(0, 4, " of ") == 0)
        rest.erase(0, 4);
    return "Copy (" + std::to_string(n + 1) + ") of " + rest + extension;
}

void FileOperations::CopyFileTo(const std::string& source, const std::string& target, bool moving)
{
    std::string to = target;
    bool overwrite = m_overwrite;
    // Without overwrite, the name is stepped until a free one is found, and CopyFile is told to
    // fail rather than replace an existing file.
    if (!m_overwrite) {
        while (PathType(to) != 0) {
            const std::string name = LastName(to);
            const size_t dot = name.rfind('.');
            const std::string title = dot == std::string::npos ? name : name.substr(0, dot);
            const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
            const std::string next = FolderOf(to) + NextCopyName(title, extension);
            if (next == to) {  // the numbers have run out
                SetLastError(ERROR_FILE_EXISTS);
                ThrowSystemError();
            }
            to = next;
        }
        overwrite = false;
    }
    if (!CopyFile(source, to, !overwrite))
        ThrowSystemError();
    CountFile();
    if (moving) {
        // The source of a move is deleted without asking even if it is read-only; the flag is
        // restored on both the normal and the throwing path.
        const bool ask = m_askIfReadOnly;
        m_askIfReadOnly = false;
        try {
            DeleteFileChecked(source);
        } catch (...) {
            m_askIfReadOnly = ask;
            throw;
        }
        m_askIfReadOnly = ask;
    }
}

void FileOperations::CopyTree(const std::string& source, const std::string& target, int depth, bool moving)
{
    // An existing target folder is accepted, so the copy merges into it.
    if (!CreateDirectory(target) && GetLastError() != ERROR_ALREADY_EXISTS)
        ThrowSystemError();
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(WithBackslash(source) + "*.*", &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    // Closes the search handle however the loop ends, including when a nested copy throws.
    struct Closer {
        HANDLE h;
        ~Closer() { FindClose(h); }
    } closer{find};
    do {
        if (IsDotEntry(data.cFileName))
            continue;
        const std::string from = WithBackslash(source) + data.cFileName;
        const std::string to = WithBackslash(target) + data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // With depth 1, each first-level subfolder is copied with depth 0, which copies its
            // files but none of its subfolders.
            if (depth != 0)
                CopyTree(from, to, depth > 0 ? depth - 1 : depth, moving);
        } else {
            CopyFileTo(from, to, moving);
        }
    } while (FindNextFile(find, &data));
}

// Copies or moves a file or folder tree into a folder, or a file over a file; throws on failure.
void FileOperations::Transfer(const std::string& source, const std::string& destination, bool moving)
{
    const std::string s = WithoutBackslash(plat::FullWindowsPath(source));
    const std::string d = WithoutBackslash(plat::FullWindowsPath(destination));
    m_skipped = false;
    const int sourceType = PathType(s);
    const int destinationType = PathType(d);
    if (sourceType < 0 || destinationType < 0)
        ThrowSystemError();
    if (sourceType == 0)
        throw CFExeption(source + " not found", 0);
    if (destinationType == 0)
        throw CFExeption(destination + " not found", 0);
    if (sourceType == 2 && destinationType == 1)
        throw CFExeption("Wrong operation", 0);
    // A folder whose parent is the destination is left where it is: for C:\x\y into C:\x, both
    // sides compare as C:\x\.
    if (sourceType == 2 && plat::EqualNoCase(WithBackslash(d), FolderOf(s)))
        return;  // the folder is already there
    if (sourceType == 2) {
        // Never into its own tree, which would copy without end.
        if (plat::EqualNoCase(d, s) || IsInsideFolder(s, d))
            throw CFExeption("Wrong operation", 0);
        // The folder is recreated under its own name inside the destination. For a move, each file
        // is deleted as it is copied, and DeletePath then removes the source folders that remain.
        CopyTree(s, WithBackslash(d) + LastName(s), m_depth, moving);
        if (moving)
            DeletePath(s);
    } else if (destinationType == 1) {
        CopyFileTo(s, d, moving);
    } else {
        CopyFileTo(s, WithBackslash(d) + LastName(s), moving);
    }
}

bool FileOperations::Copy(const std::string& source, const std::string& destination)
{
    return Run([&] { Transfer(source, destination, false); });
}

bool FileOperations::Move(const std::string& source, const std::string& destination)
{
    // A move never prompts about read-only files; the flag is cleared for the whole operation and
    // restored afterwards.
    const bool ask = m_askIfReadOnly;
    m_askIfReadOnly = false;
    const bool ok = Run([&] { Transfer(source, destination, true); });
    m_askIfReadOnly = ask;
    return ok;
}

bool FileOperations::Rename(const std::string& oldPath, const std::string& newPath)
{
    return Run([&] {
        if (!MoveFile(oldPath, newPath))
            ThrowSystemError();
    });
}

void FileOperations::DeleteFileChecked(const std::string& path)
{
    const uint32_t attributes = GetFileAttributes(path);
    // A file whose attributes cannot be read, such as one already gone, is marked skipped instead
    // of failing.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        m_skipped = true;
        return;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        if (m_askIfReadOnly) {
            const int answer = plat::AskUser(path + " is read only. Do you want delete it?", "Warning",
                                             plat::kPromptYesNoCancel | plat::kPromptExclamationIcon);
            if (answer == plat::kAnswerNo) {
                m_skipped = true;
                return;
            }
            // Any answer other than Yes or No marks the file skipped and throws an empty
            // exception, which abandons the whole operation.
            if (answer != plat::kAnswerYes) {
                m_skipped = true;
                throw CFExeption("", 0);
            }
        }
        // The read-only bit is cleared first because DeleteFile refuses a read-only file.
        if (!SetFileAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY))
            ThrowSystemError();
    }
    if (!DeleteFile(path))
        ThrowSystemError();
    CountFile();
}

void FileOperations::DeletePath(const std::string& path)
{
    const int type = PathType(path);
    if (type < 0)
        ThrowSystemError();
    if (type != 2) {
        DeleteFileChecked(path);
        return;
    }
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(WithBackslash(path) + "*.*", &data);
    if (find != INVALID_HANDLE_VALUE) {
        struct Closer {
            HANDLE h;
            ~Closer() { FindClose(h); }
        } closer{find};
        do {
            if (!IsDotEntry(data.cFileName))
                DeletePath(WithBackslash(path) + data.cFileName);
        } while (FindNextFile(find, &data));
    }
    // A folder still holding a skipped file cannot be removed; once m_skipped is set, that failure
    // is ignored.
    if (!RemoveDirectory(path) && !m_skipped)
        ThrowSystemError();
}

bool FileOperations::Delete(const std::string& path)
{
    return Run([&] {
        // m_skipped is reset only here, so one skipped file anywhere in the tree also excuses
        // every folder above it.
        m_skipped = false;
        DeletePath(WithoutBackslash(plat::FullWindowsPath(path)));
    });
}

bool FileOperations::CountSubfolderFiles(const std::string& folder, int& counter)
{
    return Run([&] {
        WIN32_FIND_DATA data;
        HANDLE find = FindFirstFile(WithBackslash(folder) + "*.*", &data);
        if (find == INVALID_HANDLE_VALUE)
            return;
        do {
            // Only the entries of each immediate subfolder are counted, files and folders alike;
            // the folder's own files and deeper levels are not counted.
            if (IsDotEntry(data.cFileName) || !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            WIN32_FIND_DATA inner;
            HANDLE sub = FindFirstFile(WithBackslash(folder) + data.cFileName + "\\*.*", &inner);
            if (sub == INVALID_HANDLE_VALUE)
                continue;
            do {
                if (!IsDotEntry(inner.cFileName))
                    ++counter;
            } while (FindNextFile(sub, &inner));
            FindClose(sub);
        } while (FindNextFile(find, &data));
        FindClose(find);
    });
}
