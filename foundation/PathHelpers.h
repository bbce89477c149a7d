#pragma once
// File-name and folder helpers on Windows-form path texts: building paths in the data folder,
// changing extensions, file titles from listings, the free-space check before the flight log
// is written, shell copy, move, rename and delete, folder and attribute tests, a size text for
// file lists and an overwrite question.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The last error of a files-only operation refused because its source is a folder.
constexpr uint32_t ERROR_FILES_ONLY_FOLDER = 0x10000000;

// Result codes of CheckDiskSpace; any other non-zero value is the system's error code.
constexpr int DISK_SPACE_OK = 0;
constexpr int DISK_SPACE_WARNING = 1241;
constexpr int DISK_SPACE_TOO_LOW = 1242;
constexpr int DISK_SPACE_NO_PATH = 1243;

// Shell operations: true when the shell's operation succeeded. Silent mode answers every
// question itself. The files-only ones refuse a folder source (ERROR_FILES_ONLY_FOLDER); the
// delete and move of folders first step the current directory out of the path.
bool CopyFilesOnly(const std::string& from, const std::string& to, bool silent);
bool DeleteFilesOnly(const std::string& path, bool silent);
bool RenameFilesOnly(const std::string& from, const std::string& to, bool silent);
bool CopyFilesAndFolders(const std::string& from, const std::string& to, bool silent);
bool DeleteFilesAndFolders(const std::string& path, bool silent);
bool MoveFilesAndFolders(const std::string& from, const std::string& to, bool silent);

bool CreateFolder(const std::string& path);
bool RemoveFolder(const std::string& path);
bool SetPathAttributes(const std::string& path, uint32_t attributes);
uint32_t GetPathAttributes(const std::string& path);
// 0 nothing matches; 2 as soon as a match is a file; 1 when every match is a folder.
int FindMatchKind(const std::string& pattern);
bool IsShellFolder(const std::string& path);
// The drive letter (non-zero) for "X:" or "X:\", else 0.
int IsDriveRoot(const std::string& path);
// Whether path lies below folder: longer by two or more, beginning with the folder (without
// regard to case), with '\' right after it.
bool IsInsideFolder(const std::string& folder, const std::string& path);
// Makes the parent of the current directory current, unless that is a drive root: 1 when it
// did. The parent's text goes to out when given.
int StepOutOfFolder(std::string* out = nullptr);

// Folder, '\' unless the folder ends in one, and name; the name alone without a folder.
std::string JoinPath(const char* folder, const std::string& name);
std::string JoinPath(const std::string& folder, const std::string& name);
// Replaces a three- or four-letter extension (or appends), adding the '.' when missing:
// English + msg gives English.msg, 12.job + .bak gives 12.bak, a.html + msg gives a.msg.
std::string ChangeExtension(std::string& path, const std::string& extension);
// Removes the last four characters (a dot and three letters); a shorter text becomes empty.
std::string StripExtension(std::string& path);
std::string FileNameFromPath(const std::string& path, std::string& name);
// The name without folder and extension; a bare name from a listing comes back whole.
std::string FileTitleFromPath(std::string& title, const std::string& path);
// "  0.5KB", "   10KB", "  1.5MB".
std::string SizeText(std::string& text, uint32_t bytes);
// True when the file does not exist, or the pilot answers YES to overwriting it.
bool ConfirmOverwrite(const std::string& path);
int CheckDiskSpace(const std::string& path, int32_t warningSize, int32_t minimumSize);

// The names of the files matching a pattern ("C:\\Corvane\\Data\\*.log"), in the listing's order,
// without "." and ".." and folders.
std::vector<std::string> ListMatchingFiles(const std::string& pattern);

// Removes the files of a folder matching a pattern ("*.log"), passing by "." and "..", entries
// whose attributes are exactly the directory or exactly the hidden attribute, and the spared
// name (compared without regard to case). afterEach runs after each removal. How many were
// removed; a file that cannot be removed is left.
int RemoveMatchingFiles(const std::string& folder, const char* pattern, const std::string& spared,
                        const std::function<void()>& afterEach = {});
