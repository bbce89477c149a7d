/*
 * Windows file calls carried out with POSIX calls. Each public call turns its path into a native
 * one with NativePath, does the work with stat, rename, open and similar calls, and reports
 * failure through the last error, picking the code Windows gives (file or path not found, sharing
 * violation, access denied for read-only targets). Copies and whole-file writes fill a temporary
 * beside the target, sync it and rename it over the target; RemoveLeftoverTemporaries clears those
 * left by dead processes. A find reads, filters and sorts the whole folder into a FindHandle that
 * FindNextFile walks. A source set by a test can answer free-space queries in place of statvfs.
 */
#include "platform/kernel/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/kernel/WinError.h"
#include "platform/kernel/WinPath.h"

namespace {

std::mutex g_freeSpaceLock;
// The source is never freed, so it stays valid during static destruction; it is read and written
// only under g_freeSpaceLock.
plat::FreeSpaceSource& FreeSpaceOverride()
{
    static auto* source = new plat::FreeSpaceSource;
    return *source;
}

// Examples: "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string ParentOf(const std::string& native)
{
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

std::string BaseName(const std::string& native)
{
    const size_t slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

bool IsDir(const std::string& native)
{
    struct stat st{};
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error Windows gives for a path that is not there: the file, or a folder on the way.
bool FailMissing(const std::string& native)
{
    return plat::Fail(IsDir(ParentOf(native)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
}

// The error for a look-up of native (stat, open...) that failed with errno.
bool FailLookup(const std::string& native)
{
    return errno == ENOENT ? FailMissing(native) : plat::FailFromErrno(errno);
}

std::string TempBeside(const std::string& native)
{
    // The pid keeps the names of different processes apart, and the counter keeps apart different
    // calls in one process. RemoveLeftoverTemporaries parses this exact shape. Example:
    // "/d/f.txt", written by pid 42 on the third call, gives "/d/.f.txt.tmp42-2".
    static std::atomic<unsigned> counter{0};
    return ParentOf(native) + "/." + BaseName(native) + ".tmp" + std::to_string(getpid()) + "-" +
           std::to_string(counter++);
}

bool WriteAll(int fd, const char* data, size_t size)
{
    // write may take only part of the buffer, hence the loop. EINTR retries; any other error
    // returns false and leaves errno for the caller to read.
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void SyncFolder(const std::string& folder)
{
    // Syncing the folder makes a rename in it durable. A folder that cannot be opened or synced is
    // passed over silently.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Writes a temporary beside target through `fill`, then renames it over the target.
// With exactMode the temporary gets `mode` as it stands; otherwise the umask applies, as for
// any new file.
template <typename Fill>
bool ReplaceThroughTemporary(const std::string& target, mode_t mode, bool exactMode, Fill fill)
{
    const std::string temp = TempBeside(target);
    // O_EXCL refuses a name that already exists, so two writers never share one temporary.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return plat::FailFromErrno(errno);
    bool ok = fill(fd);
    // errno is taken at once, before close or unlink can overwrite it, so the error reported is
    // the one from the step that stopped.
    int err = errno;
    if (ok && fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // The mode is given again without the umask, so a copy keeps its source's permissions.
    if (ok && exactMode && fchmod(fd, mode) != 0) {
        ok = false;
        err = errno;
    }
    close(fd);
    // The temporary is synced before the rename, so the new bytes are on disk before they take the
    // name, and readers see either the old file or the new one.
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        // On any failure the temporary goes and the target is left as it was.
        unlink(temp.c_str());
        return plat::FailFromErrno(err);
    }
    SyncFolder(ParentOf(target));
    return true;
}

bool CopyNative(const std::string& source, const std::string& target)
{
    struct stat st{};
    // The mode and times come from the descriptor that is read, so they describe the file that is
    // actually copied.
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0 || fstat(in, &st) != 0) {
        const int err = errno;
        if (in >= 0)
            close(in);
        return plat::FailFromErrno(err);
    }
    // Only the permission bits (07777) pass on; the file-type bits are dropped.
    const bool ok = ReplaceThroughTemporary(target, st.st_mode & 07777, true, [&](int out) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(in, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (n == 0)
                break;
            if (!WriteAll(out, buffer, static_cast<size_t>(n)))
                return false;
        }
        // The times are set after the last write, which would otherwise move the modification
        // time. A failure here is ignored.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        return true;
    });
    close(in);
    return ok;
}

// A move between devices, where rename cannot: a copy, then the source goes.
bool MoveByCopy(const std::string& source, const std::string& target)
{
    // If the source cannot be unlinked, the copy stays at the target and both names exist.
    if (!CopyNative(source, target))
        return false;
    if (unlink(source.c_str()) != 0)
        return plat::FailFromErrno(errno);
    return true;
}

FILETIME FileTimeOf(const timespec& ts)
{
    // FILETIME counts 100-nanosecond ticks: seconds times 10000000, plus nanoseconds divided by
    // 100, shifted by kUnixEpochAsFileTime. Example: 1 s and 500 ns gives kUnixEpochAsFileTime +
    // 10000005.
    return plat::FileTimeFromUint64(plat::kUnixEpochAsFileTime +
                                    static_cast<uint64_t>(ts.tv_sec) * 10000000ull +
                                    static_cast<uint64_t>(ts.tv_nsec) / 100u);
}

uint32_t AttributesOf(const struct stat& st, const std::string& name)
{
    // Every non-folder gets ARCHIVE. READONLY follows only the owner's write bit.
    uint32_t attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // A name starting with a dot is hidden; the size test excludes "." and the comparison excludes
    // "..".
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // Pipes, sockets, devices and dangling links are no documents: reading a pipe would hang.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    return attributes;
}

// Whether the process's current directory is the folder or lies below it: Windows will not
// move or remove a folder that is in use that way.
bool HoldsCurrentDirectory(const std::string& folder)
{
    char cwd[PATH_MAX], resolved[PATH_MAX];
    // If either path cannot be resolved, the folder counts as not in use.
    if (!getcwd(cwd, sizeof cwd) || !realpath(folder.c_str(), resolved))
        return false;
    const std::string current = cwd, root = resolved;
    // The slash test keeps a current directory of "/a/bc" from counting as inside "/a/b".
    return current == root || (current.size() > root.size() && current.compare(0, root.size(), root) == 0 &&
                               current[root.size()] == '/');
}

// All matches are gathered when the find starts, so later changes to the folder are not seen. next
// is the index of the entry that FindNextFile returns next.
struct FindHandle : plat::KernelObject {
    std::vector<WIN32_FIND_DATA> entries;
    size_t next = 0;
};

// Sort key: the name folded for comparison, "." and ".." first.
std::string SortKey(const std::string& name)
{
    // NUL bytes sort before any character of a real name, and one NUL sorts before two, so "."
    // leads and ".." follows. Only ASCII lower-case letters are folded: "b.txt" keys as "B.TXT"
    // and sorts after "A.txt".
    if (name == ".")
        return std::string(1, '\0');
    if (name == "..")
        return std::string(2, '\0');
    std::string key;
    for (char c : name)
        key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return key;
}

}  // namespace

uint32_t GetFileAttributes(const std::string& path)
{
    const std::string native = plat::NativePath(path);
    // An empty result from NativePath counts as failure; no error is set here.
    if (native.empty())
        return INVALID_FILE_ATTRIBUTES;
    struct stat st{};
    if (stat(native.c_str(), &st) != 0) {
        // ENOTDIR (a file where a folder was expected on the way) is reported like a missing path.
        if (errno == ENOENT || errno == ENOTDIR)
            FailMissing(native);
        else
            plat::FailFromErrno(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st, BaseName(native));
}

bool SetFileAttributes(const std::string& path, uint32_t attributes)
{
    const std::string native = plat::NativePath(path);
    if (native.empty())
        return false;
    struct stat st{};
    if (stat(native.c_str(), &st) != 0)
        return FailLookup(native);
    // Only READONLY has an effect. Setting it clears every write bit, and clearing it restores
    // only the owner's: 0664 made read-only becomes 0444, then comes back as 0644.
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (chmod(native.c_str(), mode) != 0)
        return plat::FailFromErrno(errno);
    return true;
}

bool CopyFile(const std::string& existing, const std::string& newFile, bool failIfExists)
{
    const std::string source = plat::NativePath(existing);
    if (source.empty())
        return false;
    struct stat sst{};
    if (stat(source.c_str(), &sst) != 0)
        return FailLookup(source);
    // A folder is refused with access denied, not copied.
    if (S_ISDIR(sst.st_mode))
        return plat::Fail(ERROR_ACCESS_DENIED);
    const std::string target = plat::NativePath(newFile);
    if (target.empty())
        return false;
    struct stat tst{};
    if (stat(target.c_str(), &tst) == 0) {
        // Same device and inode means the target is the source itself under another name; this is
        // reported as a sharing violation.
        if (tst.st_dev == sst.st_dev && tst.st_ino == sst.st_ino)
            return plat::Fail(ERROR_SHARING_VIOLATION);
        if (failIfExists)
            return plat::Fail(ERROR_FILE_EXISTS);
        // An existing target is replaced only if it is a file with the owner's write bit set.
        if (S_ISDIR(tst.st_mode) || !(tst.st_mode & S_IWUSR))
            return plat::Fail(ERROR_ACCESS_DENIED);
    } else if (!IsDir(ParentOf(target))) {
        // When nothing is at the target, its parent folder must exist.
        return plat::Fail(ERROR_PATH_NOT_FOUND);
    }
    return CopyNative(source, target);
}

bool MoveFile(const std::string& existing, const std::string& newFile)
{
    const std::string source = plat::NativePath(existing);
    if (source.empty())
        return false;
    struct stat sst{};
    // lstat is used, so a symbolic link is moved as itself and not as the file it points to.
    if (lstat(source.c_str(), &sst) != 0)
        return FailLookup(source);
    if (S_ISDIR(sst.st_mode) && HoldsCurrentDirectory(source))
        return plat::Fail(ERROR_SHARING_VIOLATION);
    std::string target = plat::NativePath(newFile);
    if (target.empty())
        return false;
    struct stat tst{};
    if (lstat(target.c_str(), &tst) == 0) {
        // A different entry at the target stops the move; the same device and inode means both
        // names reach one entry.
        if (tst.st_dev != sst.st_dev || tst.st_ino != sst.st_ino)
            return plat::Fail(ERROR_ALREADY_EXISTS);
        // The same entry: a change of case, written as the caller spelled it.
        const std::string full = plat::FullWindowsPath(newFile);
        // The last part of the caller's spelling replaces the name NativePath found, so renaming
        // "a.TXT" to "A.txt" changes only its case. When the spellings match, nothing is renamed.
        target = ParentOf(target) + "/" + full.substr(full.rfind('\\') + 1);
        if (target == source)
            return true;
    } else if (!IsDir(ParentOf(target))) {
        return plat::Fail(ERROR_PATH_NOT_FOUND);
    }
    if (rename(source.c_str(), target.c_str()) == 0)
        return true;
    // EXDEV means another file system; only a regular file is then moved, by copying it.
    if (errno != EXDEV)
        return plat::FailFromErrno(errno);
    if (!S_ISREG(sst.st_mode))
        return plat::Fail(ERROR_NOT_SAME_DEVICE);
    return MoveByCopy(source, target);
}

bool MoveFileEx(const std::string& existing, const std::string& newFile, uint32_t flags)
{
    const std::string source = plat::NativePath(existing);
    const std::string target = plat::NativePath(newFile);
    if (source.empty() || target.empty())
        return false;
    struct stat tst{};
    // Without REPLACE_EXISTING, or with nothing at the target, the move is a plain MoveFile with
    // all its checks.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) || lstat(target.c_str(), &tst) != 0) {
        if (!MoveFile(existing, newFile))
            return false;
    } else {
        struct stat sst{};
        if (lstat(source.c_str(), &sst) != 0)
            return FailLookup(source);
        // Replacing refuses a folder on either side and a target without the owner's write bit.
        if (S_ISDIR(tst.st_mode) || S_ISDIR(sst.st_mode) || !(tst.st_mode & S_IWUSR))
            return plat::Fail(ERROR_ACCESS_DENIED);
        if (rename(source.c_str(), target.c_str()) != 0) {
            if (errno != EXDEV)
                return plat::FailFromErrno(errno);
            if (!MoveByCopy(source, target))
                return false;
        }
    }
    // Both folders are synced so that the new name and the removal of the old one reach the disk;
    // sync errors are not reported.
    if (flags & MOVEFILE_WRITE_THROUGH) {
        SyncFolder(ParentOf(target));
        SyncFolder(ParentOf(source));
    }
    return true;
}

bool DeleteFile(const std::string& path)
{
    const std::string native = plat::NativePath(path);
    if (native.empty())
        return false;
    struct stat st{};
    if (lstat(native.c_str(), &st) != 0)
        return FailLookup(native);
    if (S_ISDIR(st.st_mode))
        return plat::Fail(ERROR_ACCESS_DENIED);
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        return plat::Fail(ERROR_ACCESS_DENIED);  // Windows will not delete a read-only file
    if (unlink(native.c_str()) != 0)
        return plat::FailFromErrno(errno);
    return true;
}

bool CreateDirectory(const std::string& path)
{
    const std::string native = plat::NativePath(path);
    if (native.empty())
        return false;
    // ENOENT (a missing parent) becomes PATH_NOT_FOUND; other errors, EEXIST among them, are
    // mapped by Win32ErrorFromErrno. The umask trims the 0777.
    if (mkdir(native.c_str(), 0777) != 0)
        return plat::Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : plat::Win32ErrorFromErrno(errno));
    return true;
}

bool RemoveDirectory(const std::string& path)
{
    const std::string native = plat::NativePath(path);
    if (native.empty())
        return false;
    struct stat st{};
    if (lstat(native.c_str(), &st) != 0)
        return FailLookup(native);
    // lstat sees a link to a folder as a link, so a link is refused like a file.
    if (!S_ISDIR(st.st_mode))
        return plat::Fail(ERROR_DIRECTORY);
    if (HoldsCurrentDirectory(native))
        return plat::Fail(ERROR_SHARING_VIOLATION);
    if (rmdir(native.c_str()) != 0)
        return plat::FailFromErrno(errno == EEXIST ? ENOTEMPTY : errno);
    return true;
}

bool GetDiskFreeSpaceEx(const std::string& path, uint64_t* freeBytesToCaller, uint64_t* totalBytes,
                        uint64_t* totalFreeBytes)
{
    plat::FreeSpaceSource source;
    {
        std::lock_guard<std::mutex> lock(g_freeSpaceLock);
        // The source is copied under the lock and called outside it, so a slow source does not
        // hold the lock and a concurrent SetFreeSpaceSource cannot destroy it during the call.
        source = FreeSpaceOverride();
    }
    if (source) {
        // The one number from the source fills all three outputs; no value reads as a drive that
        // is not ready.
        const std::optional<uint64_t> free = source(path);
        if (!free)
            return plat::Fail(ERROR_NOT_READY);
        if (freeBytesToCaller)
            *freeBytesToCaller = *free;
        if (totalBytes)
            *totalBytes = *free;
        if (totalFreeBytes)
            *totalFreeBytes = *free;
        return true;
    }
    const std::string native = plat::NativePath(path);
    if (native.empty())
        return false;
    struct statvfs vfs{};
    if (statvfs(native.c_str(), &vfs) != 0)
        return FailLookup(native);
    // f_bavail counts the blocks this caller may use, and f_bfree also counts reserved ones. Each
    // is multiplied by f_frsize: 1000 blocks of 4096 bytes gives 4096000. Null output pointers are
    // skipped.
    if (freeBytesToCaller)
        *freeBytesToCaller = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    if (totalBytes)
        *totalBytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    if (totalFreeBytes)
        *totalFreeBytes = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    return true;
}

HANDLE FindFirstFile(const std::string& pattern, WIN32_FIND_DATA* data)
{
    // The pattern becomes a full Windows path and is split at its last backslash into a folder and
    // a name pattern.
    const std::string full = plat::FullWindowsPath(pattern);
    if (full.empty() || !data) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    const size_t slash = full.rfind('\\');
    // A backslash at index 2 follows a drive, as in "C:\*.txt", so the folder keeps it ("C:\");
    // elsewhere the folder stops before the backslash.
    const std::string folder = full.substr(0, slash == 2 ? 3 : slash);
    const std::string namePattern = full.substr(slash + 1);
    const std::string nativeFolder = plat::NativePath(folder);
    if (nativeFolder.empty())
        return INVALID_HANDLE_VALUE;
    if (namePattern.empty() || !IsDir(nativeFolder)) {
        SetLastError(namePattern.empty() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    const bool wild = plat::HasWildcards(namePattern);
    std::vector<std::string> names;
    // Outside a drive root, a wildcard search also lists "." and ".." when they match; the ones
    // readdir gives are skipped below.
    if (folder.size() > 3 && wild)
        for (const char* dot : {".", ".."})
            if (plat::WildcardMatch(namePattern, dot))
                names.emplace_back(dot);
    // A folder that cannot be opened yields no names, and the call then fails with FILE_NOT_FOUND.
    if (DIR* dir = opendir(nativeFolder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // Without wildcards a name matches regardless of case, so a case-sensitive folder can
            // give several spellings.
            if (wild ? plat::WildcardMatch(namePattern, name) : plat::EqualNoCase(namePattern, name))
                names.push_back(name);
        }
        closedir(dir);
    }
    if (!wild && names.size() > 1) {
        // An exact spelling wins over other spellings of the same name.
        auto exact = std::find(names.begin(), names.end(), namePattern);
        // Example: pattern "Log.txt" with "log.txt" and "Log.txt" present keeps "Log.txt"; with
        // only "LOG.TXT" and "log.txt", the one read first is kept.
        names = {exact != names.end() ? *exact : names.front()};
    }
    if (names.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // A stable sort keeps readdir order among names whose keys are equal, such as "a" and "A".
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return SortKey(a) < SortKey(b); });

    auto* handle = new FindHandle;
    for (const std::string& name : names) {
        const std::string native = nativeFolder == "/" ? "/" + name : nativeFolder + "/" + name;
        struct stat st{};
        // stat follows links; when that fails, as for a dangling link, lstat describes the link
        // itself, which AttributesOf then marks SYSTEM. Names that vanished in the meantime are
        // skipped.
        if (stat(native.c_str(), &st) != 0 && lstat(native.c_str(), &st) != 0)
            continue;
        WIN32_FIND_DATA entry;
        entry.dwFileAttributes = AttributesOf(st, name);
        entry.ftCreationTime = FileTimeOf(st.st_ctim);
        entry.ftLastAccessTime = FileTimeOf(st.st_atim);
        entry.ftLastWriteTime = FileTimeOf(st.st_mtim);
        // A folder reports size 0. The size is split into two 32-bit halves: 5368709120 gives high
        // 1 and low 1073741824.
        const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        entry.nFileSizeHigh = static_cast<uint32_t>(size >> 32);
        entry.nFileSizeLow = static_cast<uint32_t>(size);
        entry.cFileName = name;
        handle->entries.push_back(std::move(entry));
    }
    // Every name may vanish between readdir and stat, which leaves nothing to return.
    if (handle->entries.empty()) {
        delete handle;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = handle->entries[0];
    // The first entry is returned now, so FindNextFile starts at index 1.
    handle->next = 1;
    return handle;
}

bool FindNextFile(HANDLE find, WIN32_FIND_DATA* data)
{
    // dynamic_cast gives null for a handle of any other kind, such as a file mapping.
    auto* handle = find == INVALID_HANDLE_VALUE ? nullptr : dynamic_cast<FindHandle*>(find);
    if (!handle || !data)
        return plat::Fail(ERROR_INVALID_HANDLE);
    if (handle->next >= handle->entries.size())
        return plat::Fail(ERROR_NO_MORE_FILES);
    *data = handle->entries[handle->next++];
    return true;
}

bool FindClose(HANDLE find)
{
    auto* handle = find == INVALID_HANDLE_VALUE ? nullptr : dynamic_cast<FindHandle*>(find);
    if (!handle)
        return plat::Fail(ERROR_INVALID_HANDLE);
    delete handle;
    return true;
}

namespace plat {

// The file is read to its end in 64 KiB chunks instead of by its reported size, so a file that
// grows while it is read is still read whole. bytes is assigned only on success.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    const std::string native = NativePath(path);
    if (native.empty())
        return false;
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FailLookup(native);
    struct stat st{};
    // open succeeds on a folder, so a folder is caught here and refused as Windows would.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return Fail(ERROR_ACCESS_DENIED);
    }
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            close(fd);
            return FailFromErrno(err);
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    bytes = std::move(out);
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    const std::string native = NativePath(path);
    if (native.empty())
        return false;
    // A new file starts from 0666 trimmed by the umask. An existing file keeps its own permission
    // bits exactly, because existed is passed on as exactMode.
    mode_t mode = 0666;
    bool existed = false;
    struct stat st{};
    if (stat(native.c_str(), &st) == 0) {
        // Folders and read-only files are refused before anything is written.
        if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))
            return Fail(ERROR_ACCESS_DENIED);
        mode = st.st_mode & 07777;
        existed = true;
    } else if (!IsDir(ParentOf(native))) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    return ReplaceThroughTemporary(native, mode, existed, [&](int fd) {
        return WriteAll(fd, bytes.data(), bytes.size());
    });
}

// Returns how many temporaries were removed; 0 when the folder cannot be read.
int RemoveLeftoverTemporaries(const std::string& folder)
{
    const std::string native = NativePath(folder);
    DIR* dir = native.empty() ? nullptr : opendir(native.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> leftovers;
    while (const dirent* entry = readdir(dir)) {
        // ".<name>.tmp<pid>-<n>", as TempBeside names them.
        const std::string name = entry->d_name;
        const size_t tmp = name.rfind(".tmp");
        const size_t dash = name.rfind('-');
        // The check needs at least one pid digit between ".tmp" and the dash, and a counter after
        // the dash. Example: ".f.tmp42-2" gives pid text "42" and counter "2".
        if (name.size() < 2 || name[0] != '.' || tmp == std::string::npos || tmp == 0 || dash == std::string::npos ||
            dash < tmp + 5 || dash + 1 == name.size())
            continue;
        const std::string pidText = name.substr(tmp + 4, dash - tmp - 4);
        const std::string counter = name.substr(dash + 1);
        const auto digits = [](const std::string& t) {
            // Fewer than ten digits keeps the number within the range of a pid.
            return !t.empty() && t.size() < 10 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (!digits(pidText) || !digits(counter))
            continue;
        const pid_t pid = static_cast<pid_t>(std::atol(pidText.c_str()));
        // A temporary is kept when it belongs to this process, or when its pid is alive or cannot
        // be checked (kill failing with an error other than ESRCH). A pid of 0 is never kept.
        if (pid == getpid() || (pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH)))
            continue;  // its writer may still be at work
        // Names are collected first and removed after the walk, so the folder is not changed while
        // readdir reads it.
        leftovers.push_back(native + "/" + name);
    }
    closedir(dir);
    int removed = 0;
    for (const std::string& path : leftovers) {
        struct stat st{};
        // lstat makes sure only regular files are unlinked; a link or folder with such a name
        // stays.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

void SetFreeSpaceSource(FreeSpaceSource source)
{
    std::lock_guard<std::mutex> lock(g_freeSpaceLock);
    // An empty function puts statvfs back in use.
    FreeSpaceOverride() = std::move(source);
}

}  // namespace plat
