/*
 * Wraps the shell's file operation and the find, attribute and directory calls for Windows-form
 * path texts, and builds or splits such texts by plain string work. Each shell operation turns its
 * paths into double-terminated lists through ShellList and calls Shell with flags chosen by silent
 * mode; the files-only ones first ask FindMatchKind whether the source names only folders. The
 * listing helpers open one find handle, walk it to the end and close it before returning.
 */
#include "foundation/PathHelpers.h"

#include <strings.h>
#include <sys/stat.h>

#include <vector>

#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/ShellFileOp.h"
#include "platform/kernel/UserPrompt.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinPath.h"

namespace {

// The shell takes each path in a buffer of 262 characters: at most 260 of the argument, then
// the list's two terminators.
constexpr size_t kShellPathChars = 260;

// Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) add no count. Copying stops at
// an embedded NUL or before character 261, and two NULs then end the one-entry list, so "C:\a.log"
// becomes "C:\a.log\0\0".
std::string ShellList(const std::string& path)
{
    std::string list;
    size_t chars = 0;
    for (size_t i = 0; i < path.size() && path[i] != '\0'; ++i) {
        if ((static_cast<unsigned char>(path[i]) & 0xC0) != 0x80 && ++chars > kShellPathChars)
            break;
        list += path[i];
    }
    list += '\0';
    list += '\0';
    return list;
}

// op points into fromList and toList, so both must outlive the SHFileOperation call; pTo stays
// null when no target is given. True only for the shell's result 0.
bool Shell(uint32_t function, const std::string& from, const std::string* to, uint16_t flags)
{
    const std::string fromList = ShellList(from);
    const std::string toList = to ? ShellList(*to) : std::string();
    SHFILEOPSTRUCT op;
    op.wFunc = function;
    op.pFrom = fromList.c_str();
    op.pTo = to ? toList.c_str() : nullptr;
    op.fFlags = flags;
    return SHFileOperation(&op) == 0;
}

// FOF_FILESONLY keeps a wildcard from reaching folders; silent mode also answers yes to every
// confirmation and to creating a target folder.
uint16_t FilesOnlyFlags(bool silent)
{
    return silent ? FOF_FILESONLY | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR : FOF_FILESONLY;
}

uint16_t FoldersFlags(bool silent)
{
    return silent ? FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR : 0;
}

// Refuses only when every match is a folder (kind 1); a pattern that matches nothing (kind 0)
// still goes to the shell. The error code is left for GetLastError so a caller can tell a refusal
// from a shell failure.
bool RefusedFolder(const std::string& path)
{
    if (FindMatchKind(path) != 1)
        return false;
    SetLastError(ERROR_FILES_ONLY_FOLDER);
    return true;
}

// A folder about to go is never the current directory (except at the drive root).
void MoveCurrentDirectoryOutOf(const std::string& path)
{
    // Each pass moves one level up; any 0 from StepOutOfFolder ends the loop, so it stops at a
    // drive root's child or on a failed change.
    while (!IsInsideFolder(GetCurrentDirectory(), path))
        if (StepOutOfFolder() == 0)
            break;
}

}  // namespace

bool CopyFilesOnly(const std::string& from, const std::string& to, bool silent)
{
    return !RefusedFolder(from) && Shell(FO_COPY, from, &to, FilesOnlyFlags(silent));
}

bool DeleteFilesOnly(const std::string& path, bool silent)
{
    return !RefusedFolder(path) && Shell(FO_DELETE, path, nullptr, FilesOnlyFlags(silent));
}

bool RenameFilesOnly(const std::string& from, const std::string& to, bool silent)
{
    return !RefusedFolder(from) && Shell(FO_RENAME, from, &to, FilesOnlyFlags(silent));
}

bool CopyFilesAndFolders(const std::string& from, const std::string& to, bool silent)
{
    return Shell(FO_COPY, from, &to, FoldersFlags(silent));
}

bool DeleteFilesAndFolders(const std::string& path, bool silent)
{
    MoveCurrentDirectoryOutOf(path);
    return Shell(FO_DELETE, path, nullptr, FoldersFlags(silent));
}

bool MoveFilesAndFolders(const std::string& from, const std::string& to, bool silent)
{
    MoveCurrentDirectoryOutOf(from);
    return Shell(FO_MOVE, from, &to, FoldersFlags(silent));
}

bool CreateFolder(const std::string& path)
{
    return CreateDirectory(path);
}

bool RemoveFolder(const std::string& path)
{
    return RemoveDirectory(path);
}

bool SetPathAttributes(const std::string& path, uint32_t attributes)
{
    return SetFileAttributes(path, attributes);
}

uint32_t GetPathAttributes(const std::string& path)
{
    return GetFileAttributes(path);
}

int FindMatchKind(const std::string& pattern)
{
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    // Starts as all-folders and turns to 2 at the first file; "." and ".." entries count as
    // folders, so a folder holding only subfolders gives 1.
    int kind = 1;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            kind = 2;
            break;
        }
    } while (FindNextFile(find, &data));
    FindClose(find);
    return kind;
}

bool IsShellFolder(const std::string& path)
{
    const uint32_t attributes = GetFileAttributes(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be tested
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int IsDriveRoot(const std::string& path)
{
    if (path.size() < 2 || path.size() > 3 || path[1] != ':')
        return 0;
    const char letter = path[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return 0;
    if (path.size() == 3 && path[2] != '\\')
        return 0;
    // For "c:\" this is 'c' (99); "C:\x" and "C:/" give 0.
    return letter;
}

bool IsInsideFolder(const std::string& folder, const std::string& path)
{
    // For folder "C:\Data", "C:\Data\a" is inside, while "C:\Database" fails because its eighth
    // character is 'b', not '\'.
    if (path.size() < folder.size() + 2 || path[folder.size()] != '\\')
        return false;
    return plat::EqualNoCase(folder, path.substr(0, folder.size()));
}

int StepOutOfFolder(std::string* out)
{
    std::string current = GetCurrentDirectory();
    // The current directory is cut to 260 characters first. From "C:\Data\Logs" the parent
    // "C:\Data" is made current and 1 comes back; from "C:\Data" the parent "C:" is a drive root,
    // so out gets "C:" and nothing changes.
    if (current.size() > kShellPathChars)
        current.resize(kShellPathChars);
    if (IsDriveRoot(current))
        return 0;
    const size_t slash = current.rfind('\\');
    if (slash == std::string::npos) {
        if (out)
            *out = current;
        return 0;
    }
    const std::string parent = current.substr(0, slash);
    if (out)
        *out = parent;
    if (IsDriveRoot(parent))
        return 0;
    return SetCurrentDirectory(parent) ? 1 : 0;
}

std::string JoinPath(const char* folder, const std::string& name)
{
    if (!folder)
        return name;
    return JoinPath(std::string(folder), name);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // An empty folder gives "\name"; "C:\" plus "a.log" gives "C:\a.log" with no doubled
    // separator.
    if (!folder.empty() && folder.back() == '\\')
        return folder + name;
    return folder + "\\" + name;
}

std::string ChangeExtension(std::string& path, const std::string& extension)
{
    // A three-letter extension is tried first; the four-letter case also requires no '\' after its
    // dot, so for "x.\abc" the dot belongs to a folder, nothing is cut and the new extension is
    // appended.
    if (path.size() > 4 && path[path.size() - 4] == '.')
        path.resize(path.size() - 4);
    else if (path.size() > 5 && path[path.size() - 5] == '.' && path.find('\\', path.size() - 5) == std::string::npos)
        path.resize(path.size() - 5);  // a four-letter extension goes whole, dot included
    if (extension.empty() || extension[0] != '.')
        path += '.';
    path += extension;
    return path;
}

std::string StripExtension(std::string& path)
{
    path.resize(path.size() > 4 ? path.size() - 4 : 0);
    return path;
}

std::string FileNameFromPath(const std::string& path, std::string& name)
{
    // Splits at the last '\', or failing that at the drive's ':', so "C:a.log" gives "a.log"; a
    // text with neither comes back whole. The name is both stored and returned.
    size_t at = path.rfind('\\');
    if (at == std::string::npos)
        at = path.rfind(':');
    name = at == std::string::npos ? path : path.substr(at + 1);
    return name;
}

std::string FileTitleFromPath(std::string& title, const std::string& path)
{
    if (path.find_first_of("\\:") == std::string::npos) {
        title = path;
        return title;
    }
    // Everything from the path's first '.' is dropped before the separator search:
    // "C:\Data\12.job" gives rest "C:\Data\12" and title "12".
    const std::string rest = path.substr(0, path.find('.'));
    size_t at = rest.rfind('\\');
    if (at == std::string::npos)
        at = rest.rfind(':');
    title = at == std::string::npos ? rest : rest.substr(at + 1);
    return title;
}

std::string SizeText(std::string& text, uint32_t bytes)
{
    if (bytes >= 1048576)
        text = plat::Format("%5.1lfMB", bytes / 1048576.0);
    else if (bytes >= 1024)
        text = plat::Format("%5.0lfKB", bytes / 1024.0);
    else
        text = plat::Format("%5.1lfKB", bytes / 1024.0);
    return text;
}

bool ConfirmOverwrite(const std::string& path)
{
    const std::string native = plat::NativePath(path);
    struct stat st{};
    // A path that cannot be made native, or that stat cannot see, counts as absent and is allowed
    // without a question.
    if (native.empty() || stat(native.c_str(), &st) != 0)
        return true;
    const std::string question =
        plat::Format("The file \"%s\" already exists.\nDo you want to continue?", path);
    return plat::AskUser(question, "", plat::kPromptYesNo | plat::kPromptQuestionIcon) == plat::kAnswerYes;
}

int CheckDiskSpace(const std::string& path, int32_t warningSize, int32_t minimumSize)
{
    // Order matters: a missing path is reported before free space is asked for, and the minimum is
    // tested before the warning, so with 500 bytes free, minimumSize 1000 and warningSize 2000 the
    // result is DISK_SPACE_TOO_LOW, and with 1500 free it is DISK_SPACE_WARNING.
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
        return DISK_SPACE_NO_PATH;
    uint64_t freeBytes = 0;
    if (!GetDiskFreeSpaceEx(path, &freeBytes, nullptr, nullptr))
        return static_cast<int>(GetLastError());
    // The sizes widen with their sign: a negative size is below any free space.
    const int64_t available = freeBytes > INT64_MAX ? INT64_MAX : static_cast<int64_t>(freeBytes);
    if (available < static_cast<int64_t>(minimumSize))
        return DISK_SPACE_TOO_LOW;
    if (available < static_cast<int64_t>(warningSize))
        return DISK_SPACE_WARNING;
    return DISK_SPACE_OK;
}

std::vector<std::string> ListMatchingFiles(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || data.cFileName == "." || data.cFileName == "..")
            continue;
        names.push_back(data.cFileName);
    } while (FindNextFile(find, &data));
    FindClose(find);
    return names;
}

int RemoveMatchingFiles(const std::string& folder, const char* pattern, const std::string& spared,
                        const std::function<void()>& afterEach)
{
    // Names are collected and the find handle closed before any file is deleted, so the listing is
    // not walked while files vanish from it.
    std::vector<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(JoinPath(folder, pattern), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (data.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY || data.dwFileAttributes == FILE_ATTRIBUTE_HIDDEN)
            continue;
        if (data.cFileName == "." || data.cFileName == "..")
            continue;
        if (!spared.empty() && strcasecmp(data.cFileName.c_str(), spared.c_str()) == 0)
            continue;
        names.push_back(data.cFileName);
    } while (FindNextFile(find, &data));
    FindClose(find);
    int removed = 0;
    for (const std::string& name : names) {
        if (DeleteFile(JoinPath(folder, name)))
            ++removed;
        // afterEach runs once per collected name, whether or not its delete succeeded.
        if (afterEach)
            afterEach();
    }
    return removed;
}
