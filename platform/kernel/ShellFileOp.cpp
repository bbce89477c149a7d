/*
 * Carries out copy, move, delete and rename requests on Windows paths through the program's file
 * helpers. SHFileOperation reads the zero-separated source and target lists, and ExpandSources
 * turns each source into full paths with wildcards expanded. The chosen operation then walks the
 * sources: DeleteTree, or CopyOrMove, which picks each target and makes its parent folders before
 * CopyTree or MoveTree recurse through folders. The first failing step stops the operation, and
 * the last error it leaves becomes the result.
 */
#include "platform/kernel/ShellFileOp.h"

#include <string>
#include <vector>

#include "platform/kernel/Files.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinPath.h"

namespace {

// Reads zero-terminated strings until an empty one: "a\0b\0\0" yields "a" and "b", and a null list
// yields none.
std::vector<std::string> ReadList(const char* list)
{
    std::vector<std::string> items;
    if (!list)
        return items;
    while (*list) {
        std::string item(list);
        list += item.size() + 1;
        items.push_back(std::move(item));
    }
    return items;
}

// Adds a backslash only when the folder lacks one, so "C:\" and "C:\data" join as "C:\x" and
// "C:\data\x".
std::string Join(const std::string& folder, const std::string& name)
{
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// With no backslash, rfind gives npos, npos + 1 wraps to 0, and the whole string comes back.
std::string LastName(const std::string& full)
{
    return full.substr(full.rfind('\\') + 1);
}

bool IsFolder(const std::string& path)
{
    const uint32_t attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path)
{
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsInside(const std::string& folder, const std::string& path)
{
    // True only for a strict descendant: folder "C:\a" holds "C:\a\b" but neither "C:\ab" nor
    // "C:\a" itself, and the prefix compares without case.
    return path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
           plat::EqualNoCase(path.substr(0, folder.size()), folder);
}

// The entries of a folder, without "." and "..".
std::vector<WIN32_FIND_DATA> List(const std::string& folder)
{
    std::vector<WIN32_FIND_DATA> entries;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(Join(folder, "*"), &data);
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        if (data.cFileName != "." && data.cFileName != "..")
            entries.push_back(data);
    } while (FindNextFile(find, &data));
    FindClose(find);
    return entries;
}

// Sources as full paths: wildcards expanded, only files when asked.
bool ExpandSources(const std::vector<std::string>& items, bool filesOnly, std::vector<std::string>& out)
{
    for (const std::string& item : items) {
        const std::string full = plat::FullWindowsPath(item);
        // A path that cannot be made full fails the whole expansion with ERROR_INVALID_NAME.
        if (full.empty())
            return plat::Fail(ERROR_INVALID_NAME);
        // A source without a wildcard in its last name is taken as given once it exists, and a
        // missing one stops the expansion.
        if (!plat::HasWildcards(LastName(full))) {
            if (!Exists(full))
                return false;
            out.push_back(full);
            continue;
        }
        WIN32_FIND_DATA data;
        HANDLE find = FindFirstFile(full, &data);
        // A pattern that matches nothing is skipped; ERROR_FILE_NOT_FOUND comes only when no
        // source produced any path.
        if (find == INVALID_HANDLE_VALUE)
            continue;
        // The drive root keeps its backslash: "C:\*.txt" gives folder "C:\", while "C:\data\*.txt"
        // gives "C:\data".
        const std::string folder = full.substr(0, full.rfind('\\') == 2 ? 3 : full.rfind('\\'));
        do {
            if (data.cFileName == "." || data.cFileName == "..")
                continue;
            // FOF_FILESONLY drops matched folders for wildcard sources only; a folder named
            // outright is still taken.
            if (filesOnly && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            out.push_back(Join(folder, data.cFileName));
        } while (FindNextFile(find, &data));
        FindClose(find);
    }
    if (out.empty())
        return plat::Fail(ERROR_FILE_NOT_FOUND);
    return true;
}

bool DeleteTree(const std::string& path)
{
    if (!IsFolder(path)) {
        SetFileAttributes(path, 0);
        return DeleteFile(path);
    }
    // Children go first, because RemoveDirectory needs an empty folder; the first failure stops
    // the walk and leaves the rest in place.
    for (const WIN32_FIND_DATA& entry : List(path))
        if (!DeleteTree(Join(path, entry.cFileName)))
            return false;
    SetFileAttributes(path, 0);
    return RemoveDirectory(path);
}

bool CopyTree(const std::string& source, const std::string& target)
{
    if (!IsFolder(source)) {
        // An existing file is overwritten after its attributes are cleared; a folder in the way is
        // refused with ERROR_ACCESS_DENIED.
        if (Exists(target)) {
            if (IsFolder(target))
                return plat::Fail(ERROR_ACCESS_DENIED);
            SetFileAttributes(target, 0);
        }
        return CopyFile(source, target, false);
    }
    // An existing target folder is merged into, entry by entry.
    if (!IsFolder(target) && !CreateDirectory(target))
        return false;
    for (const WIN32_FIND_DATA& entry : List(source))
        if (!CopyTree(Join(source, entry.cFileName), Join(target, entry.cFileName)))
            return false;
    return true;
}

bool MoveTree(const std::string& source, const std::string& target)
{
    // A missing target is a plain rename; when MoveFile fails with ERROR_NOT_SAME_DEVICE, the tree
    // is copied and then the source deleted.
    if (!Exists(target))
        return MoveFile(source, target) || (GetLastError() == ERROR_NOT_SAME_DEVICE &&
                                            CopyTree(source, target) && DeleteTree(source));
    if (!IsFolder(source)) {
        if (IsFolder(target))
            return plat::Fail(ERROR_ACCESS_DENIED);
        SetFileAttributes(target, 0);
        return DeleteFile(target) && MoveFile(source, target);
    }
    // A folder moved onto an existing file is refused; onto an existing folder, its entries are
    // merged in one by one and the emptied source removed.
    if (!IsFolder(target))
        return plat::Fail(ERROR_ALREADY_EXISTS);
    for (const WIN32_FIND_DATA& entry : List(source))
        if (!MoveTree(Join(source, entry.cFileName), Join(target, entry.cFileName)))
            return false;
    return RemoveDirectory(source);
}

bool CreateFolders(const std::string& full)
{
    if (IsFolder(full))
        return true;
    const size_t slash = full.rfind('\\');
    // Recursion stops at the drive root: for "C:\x\y" the slash at 4 leads to "C:\x", whose slash
    // at 2 ends it, and a folder that already exists counts as success.
    if (slash > 2 && !CreateFolders(full.substr(0, slash)))
        return false;
    return CreateDirectory(full) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool CopyOrMove(const std::vector<std::string>& sources, const std::vector<std::string>& toList,
                bool move)
{
    if (toList.empty())
        return plat::Fail(ERROR_INVALID_PARAMETER);
    // Only the first entry of pTo is used.
    const std::string destination = plat::FullWindowsPath(toList.front());
    if (destination.empty())
        return plat::Fail(ERROR_INVALID_NAME);
    // Several sources always go into a folder, made if missing; a single source goes into an
    // existing folder under its own name, or else becomes the destination path itself.
    const bool intoFolder = IsFolder(destination) || sources.size() > 1;
    if (intoFolder && !CreateFolders(destination))
        return false;
    for (const std::string& source : sources) {
        const std::string target = intoFolder ? Join(destination, LastName(source)) : destination;
        // Copying an item onto itself is refused, while a move onto itself goes on to MoveTree.
        if (plat::EqualNoCase(source, target) && !move)
            return plat::Fail(ERROR_SHARING_VIOLATION);
        // Refuses a copy or move into the source's own subtree, such as folder "C:\a" into
        // "C:\a\a".
        if (IsInside(source, target))
            return plat::Fail(ERROR_INVALID_PARAMETER);
        const size_t slash = target.rfind('\\');
        // The target's parent is made first; slash > 2 skips a drive root such as "C:\".
        if (slash > 2 && !CreateFolders(target.substr(0, slash)))
            return false;
        if (!(move ? MoveTree(source, target) : CopyTree(source, target)))
            return false;
    }
    return true;
}

}  // namespace

int SHFileOperation(SHFILEOPSTRUCT* operation)
{
    if (!operation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    }
    operation->fAnyOperationsAborted = false;
    const std::vector<std::string> from = ReadList(operation->pFrom);
    const std::vector<std::string> to = ReadList(operation->pTo);
    const bool filesOnly = operation->fFlags & FOF_FILESONLY;

    bool ok = false;
    std::vector<std::string> sources;
    if (from.empty()) {
        // Without sources nothing runs, and the result is ERROR_INVALID_PARAMETER.
        plat::Fail(ERROR_INVALID_PARAMETER);
    } else if (ExpandSources(from, filesOnly, sources)) {
        switch (operation->wFunc) {
        case FO_DELETE:
            ok = true;
            for (const std::string& source : sources)
                if (!DeleteTree(source)) {
                    ok = false;
                    break;
                }
            break;
        case FO_COPY: ok = CopyOrMove(sources, to, false); break;
        case FO_MOVE: ok = CopyOrMove(sources, to, true); break;
        case FO_RENAME:
            // A rename needs exactly one source after wildcard expansion and at least one target,
            // of which only the first is used.
            if (to.empty() || sources.size() != 1)
                plat::Fail(ERROR_INVALID_PARAMETER);
            else
                ok = MoveFile(sources.front(), to.front());
            break;
        default: plat::Fail(ERROR_INVALID_PARAMETER); break;
        }
    }
    if (ok) {
        SetLastError(ERROR_SUCCESS);
        return 0;
    }
    // A failure that left no last error becomes ERROR_GEN_FAILURE, so a failed call never returns
    // 0.
    const uint32_t error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
    SetLastError(error);
    return static_cast<int>(error);
}
