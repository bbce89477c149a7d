#pragma once
// Windows path texts at the boundary to Linux. The program keeps "C:\Corvane\Data\" style texts
// and computes on them; only here do they become native paths, and native paths become Windows
// texts again. Drive C: is a folder (VELMORA_DRIVE_C), drive D: the removable medium
// (VELMORA_DRIVE_D, present when mounted), Z: the native root. Every component is looked up
// exactly first and then without regard to case, as on Windows, so "marks.dat" opens
// "MARKS.DAT" and writing "Marks.dat" replaces it.
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The native folder that stands for a drive letter ('C', 'D', 'Z', either case); empty when
// the drive is not mapped.
std::string DriveRoot(char drive);
// Replaces the mapping of C: or D: (tests use temp folders); an empty root unmaps the drive.
void SetDriveRoot(char drive, const std::string& nativeRoot);
// Whether D: must be a mounted file system to count as present (on by default; tests turn it
// off and use a plain folder).
void SetRequireMountedD(bool required);
bool IsDrivePresent(char drive);

// The absolute Windows form of a path text: "X:\a\b" against the current directory, '/'
// taken as '\', "." and ".." folded, no trailing '\' except at a drive root. Empty for a text
// that names no drive path (a device name such as "\\.\COM1", or an empty text).
std::string FullWindowsPath(std::string_view path);

// The native path of a Windows path text, each existing component resolved exactly, then
// without regard to case; the components that do not exist are kept as written. Empty, with
// the last error set, when the drive is not there.
std::string NativePath(std::string_view windowsPath);

// Changes whenever a drive's folder, the removable medium's rule or the current directory
// changes, after which a path text may resolve to another native path.
uint64_t PathGeneration();

// The Windows text of a native path: inside the folders of C: or D: as that drive, else on Z:.
std::string WindowsPath(std::string_view nativePath);

// Name comparison as Windows does it: ASCII and Latin-1 letters without regard to case.
bool EqualNoCase(std::string_view a, std::string_view b);
// The form in which EqualNoCase compares a name, in UTF-8: equal for two names exactly when
// they are equal without regard to case, so it can key a look-up table.
std::string CaseFolded(std::string_view text);
// Windows wildcard matching without regard to case: '*' any run, '?' any one character, and a
// pattern ending in ".*" also matches a name without a dot ("*.*" matches everything).
bool WildcardMatch(std::string_view pattern, std::string_view name);
bool HasWildcards(std::string_view text);

}  // namespace plat

// The process's current directory in Windows form, and changing it (false with the last error
// when the folder is not there).
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

// The file of the module that holds the given address (the program itself for nullptr), in
// Windows form.
std::string GetModuleFileName(const void* addressInModule = nullptr);

// Bit n set for each drive present: C: (bit 2) always, D: (bit 3) when present, Z: (bit 25).
uint32_t GetLogicalDrives();
