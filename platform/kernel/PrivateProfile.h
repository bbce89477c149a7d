#pragma once
// Settings files (.ini) with the Win32 private-profile rules the program relies on: a missing
// file, section or key gives the default and creates nothing; section and key names match
// without regard to case (the first match wins); values are trimmed and lose one pair of
// enclosing quotes; writing creates the file (not its folder), the section at the end and the
// key at the end of its section, keeps the stored spelling of a key and every other line,
// comment and order (a line of no kind, as a '#' note, is ignored by look-ups and kept). Files
// are read and written in UTF-16LE when they start with its byte-order mark, in UTF-8 after a
// UTF-8 mark, and otherwise in code page 1252, byte for byte, as Windows reads them (UTF-8
// without its mark too); lines may end in CR LF, LF or CR alone, the last one with none, and are
// written back with CR LF. A rewrite goes to a temporary renamed over the old file, and only a
// change that alters the text rewrites it. A file's parsed lines are
// kept between reads and read again only when the system tells of a change (or its stamp
// moved), so a file edited by hand is still seen at the next read; a look-up or a write that
// changes nothing costs what the key costs, not the file. A line that makes a file damaged (see
// IsProfileWhole) is read as if it were not there: its key reads as a missing one, never as the
// part of its value before the damage.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The value, or the default (nullptr is "", trailing blanks dropped), cut to bufferChars - 1
// characters as the Win32 buffer would cut it.
std::string GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                    const std::string& file, uint32_t bufferChars = 32767);
// The decimal number the value begins with (blanks and a sign allowed, wrapping at 32 bits),
// 0 when it does not begin with one, the default when the key is missing or its value empty.
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                             const std::string& file);
// A null key deletes the section, a null value deletes the key; false with the last error when
// the file cannot be written (the old file is then unchanged).
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file);
// The section's "key=value" lines, as Win32 fills a buffer of bufferChars characters: what does
// not fit is cut off, the last line possibly in the middle.
std::vector<std::string> GetPrivateProfileSection(const char* section, const std::string& file,
                                                  uint32_t bufferChars = 32767);
std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file);
// The keys of a section, in file order.
std::vector<std::string> GetPrivateProfileKeyNames(const char* section, const std::string& file);

namespace plat {

// One key of a save: its value, or with none the key deleted.
struct ProfileKey {
    std::string section;
    std::string key;
    std::optional<std::string> value;
};
// What a save does with what makes a file damaged (see IsProfileWhole): keep it, as any other
// line, or drop it, so the file reads whole after: lines holding control characters go, a
// section whose name holds control characters goes with its lines (no look-up finds them),
// another damaged header is written anew from its name. Every other line stays.
enum class ProfileDamage { Kept, Dropped };
// A save of many keys in one rewrite of the file: each key as WritePrivateProfileString would
// set or delete it, in order, and the file written once, when any of them changed it (or damage
// was dropped), so a reader, a kill or a power cut finds the whole save or none of it. False as
// WritePrivateProfileString, with nothing of the save made.
bool WriteProfileKeys(const std::string& file, const std::vector<ProfileKey>& keys,
                      ProfileDamage damage = ProfileDamage::Kept);

// False for a file that holds what no text editor writes: a control character other than a tab
// (NUL among them; DOS's end-of-file mark at its very end is none), or bytes that do not decode
// after a UTF-8 or UTF-16 mark; and for one that is missing or unreadable. A last line without
// its line end, a line of no kind and any byte from 0x80 up are no damage.
bool IsProfileWhole(const std::string& file);
// Whether the damage of a file may have cost a look-up a value (see IniText::MayHaveLostValues);
// false for a whole file and for damage only on lines no look-up reads.
bool ProfileDamageMayHaveLostValues(const std::string& file);

// The application's profile file, to which the framework's profile functions go (the program
// sets it to its settings file at start-up).
void SetProfileFile(const std::string& path);
std::string ProfileFile();
// Test seams, counts since the process started of the work that costs what a whole settings
// file costs: a file's bytes read, parsed, and written.
uint64_t ProfileParses();
uint64_t ProfileReads();
uint64_t ProfileRewrites();
std::string GetProfileString(const char* section, const char* key, const char* defaultValue);
int32_t GetProfileInt(const char* section, const char* key, int32_t defaultValue);
bool WriteProfileString(const char* section, const char* key, const char* value);
bool WriteProfileInt(const char* section, const char* key, int32_t value);

}  // namespace plat
