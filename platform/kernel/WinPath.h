#pragma once
// Windows path texts at the boundary to Linux. The program keeps "C:\Corvane\Data\" style texts
// and computes on them; only here do they become native paths, and native paths become Windows
// texts again. Drive C: is a folder (VELMORA_DRIVE_C), drive D: the removable medium
// (VELMORA_DRIVE_D, present when mounted), Z: the native root. Every component is looked up
// exactly first and then without regard to case, as on Windows.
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

}  // namespace plat
