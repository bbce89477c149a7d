#include "platform/kernel/PrivateProfile.h"

#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/kernel/CodePage.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinPath.h"

namespace {

// One lock for every settings file: a read never sees half of a read-modify-write.
std::mutex& ProfileLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

enum class Encoding { Cp1252, Utf8Bom, Utf16Le };

struct Line {
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    std::string text;  // the line as stored, UTF-8
    std::string name;  // section or key name, trimmed
    std::string value; // key value, trimmed, quotes kept
};

struct Profile {
    Encoding encoding = Encoding::Cp1252;
    bool exists = false;
    std::vector<Line> lines;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

Line ParseLine(std::string text)
{
    Line line;
    const std::string_view trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        const size_t close = trimmed.find(']');
        line.kind = Line::Kind::Section;
        line.name = std::string(Trim(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    } else if (!trimmed.empty() && trimmed.front() != ';') {
        const size_t equals = trimmed.find('=');
        if (equals != std::string_view::npos) {
            line.kind = Line::Kind::Key;
            line.name = std::string(Trim(trimmed.substr(0, equals)));
            line.value = std::string(Trim(trimmed.substr(equals + 1)));
        }
    }
    line.text = std::move(text);
    return line;
}

void Parse(const std::string& bytes, Profile& profile)
{
    profile.exists = true;
    std::string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        profile.encoding = Encoding::Utf16Le;
        text = plat::Utf16LeBytesToUtf8(std::string_view(bytes).substr(2));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        profile.encoding = Encoding::Utf8Bom;
        text = plat::Utf16ToUtf8(plat::Utf8ToUtf16(std::string_view(bytes).substr(3)));
    } else {
        text = plat::Cp1252ToUtf8(bytes);
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            profile.lines.push_back(ParseLine(text.substr(start)));
            break;
        }
        profile.lines.push_back(ParseLine(text.substr(start, end - start)));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

// What identifies one state of a file on disk.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

bool StampOf(const std::string& native, Stamp& stamp)
{
    struct stat st{};
    if (stat(native.c_str(), &st) != 0)
        return false;
    stamp = Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return true;
}

// A file's parsed lines, kept between reads: a start reads hundreds of keys from one file.
// File times are coarse (a clock tick, two seconds on FAT), so a file changed in place within
// one tick keeps its stamp: until its times lie well before the last check, its bytes are
// read and compared at each use, and only a change is parsed again.
struct CachedProfile {
    Stamp stamp;
    timespec checkedAt{};
    std::string bytes;
    Profile profile;
};

constexpr time_t kCoarseTimeSeconds = 3;

std::map<std::string, CachedProfile>& Cache()
{
    static auto* cache = new std::map<std::string, CachedProfile>;
    return *cache;
}

std::atomic<uint64_t> g_parses{0};

timespec Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

bool Settled(const CachedProfile& entry)
{
    return entry.stamp.modified.tv_sec + kCoarseTimeSeconds < entry.checkedAt.tv_sec &&
           entry.stamp.changed.tv_sec + kCoarseTimeSeconds < entry.checkedAt.tv_sec;
}

// The file's lines (none when it is missing), or null when it cannot be read. Under the lock.
const Profile* Load(const std::string& file)
{
    static const Profile missing;
    const std::string native = plat::NativePath(file);
    auto& cache = Cache();
    Stamp before;
    const bool stamped = !native.empty() && StampOf(native, before);
    const auto found = cache.find(native);
    if (stamped && found != cache.end() && found->second.stamp == before && Settled(found->second))
        return &found->second.profile;
    const timespec checkedAt = Now();
    std::string bytes;
    if (!plat::ReadWholeFile(file, bytes)) {
        if (found != cache.end())
            cache.erase(found);
        const uint32_t error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return &missing;  // a missing file reads as empty
        return nullptr;
    }
    Stamp after;
    const bool steady = stamped && StampOf(native, after) && after == before;
    const bool known = found != cache.end();
    CachedProfile& entry = cache[native];
    if (!known || bytes != entry.bytes) {
        entry.profile = Profile();
        Parse(bytes, entry.profile);
        entry.bytes = std::move(bytes);
        ++g_parses;
    }
    // A file that changed while it was read is read again next time.
    entry.stamp = steady ? after : Stamp{};
    entry.checkedAt = checkedAt;
    return &entry.profile;
}

bool Save(const std::string& file, const Profile& profile)
{
    std::string text;
    for (const Line& line : profile.lines) {
        text += line.text;
        text += "\r\n";
    }
    std::string bytes;
    switch (profile.encoding) {
    case Encoding::Utf16Le: bytes = "\xFF\xFE" + plat::Utf8ToUtf16LeBytes(text); break;
    case Encoding::Utf8Bom: bytes = "\xEF\xBB\xBF" + text; break;
    case Encoding::Cp1252: bytes = plat::Utf8ToCp1252(text); break;
    }
    const std::string native = plat::NativePath(file);
    Cache().erase(native);
    if (!plat::WriteFileAtomically(file, bytes))
        return false;
    // What was written is what the next read finds, unless the file changes again.
    CachedProfile entry;
    if (StampOf(native, entry.stamp)) {
        entry.checkedAt = Now();
        entry.bytes = std::move(bytes);
        entry.profile = profile;
        entry.profile.exists = true;
        Cache()[native] = std::move(entry);
    }
    return true;
}

// Index of the first section line of that name, or npos.
size_t FindSection(const Profile& profile, std::string_view section)
{
    for (size_t i = 0; i < profile.lines.size(); ++i)
        if (profile.lines[i].kind == Line::Kind::Section && plat::EqualNoCase(profile.lines[i].name, section))
            return i;
    return std::string::npos;
}

// One past the last line of the section that starts at `header`.
size_t SectionEnd(const Profile& profile, size_t header)
{
    size_t i = header + 1;
    while (i < profile.lines.size() && profile.lines[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

size_t FindKey(const Profile& profile, size_t header, std::string_view key)
{
    const size_t end = SectionEnd(profile, header);
    for (size_t i = header + 1; i < end; ++i)
        if (profile.lines[i].kind == Line::Kind::Key && plat::EqualNoCase(profile.lines[i].name, key))
            return i;
    return std::string::npos;
}

std::string Unquote(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The first `count` characters of a UTF-8 text.
std::string FirstChars(const std::string& text, size_t count)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count)
                return text.substr(0, i);
            ++seen;
        }
    return text;
}

size_t CharCount(const std::string& text)
{
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string& ProfilePath()
{
    static auto* path = new std::string;
    return *path;
}

}  // namespace

std::string GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                    const std::string& file, uint32_t bufferChars)
{
    if (bufferChars == 0)
        return {};
    std::string_view fallback = defaultValue ? std::string_view(defaultValue) : std::string_view();
    while (!fallback.empty() && IsBlank(fallback.back()))
        fallback.remove_suffix(1);  // Win32 drops the default's trailing blanks only
    std::string result(fallback);
    if (section && key) {
        std::lock_guard<std::mutex> lock(ProfileLock());
        if (const Profile* profile = Load(file)) {
            const size_t header = FindSection(*profile, section);
            if (header != std::string::npos) {
                const size_t line = FindKey(*profile, header, key);
                if (line != std::string::npos) {
                    // The caller gets a C text: a NUL in the file ends the value.
                    const std::string& value = profile->lines[line].value;
                    result = Unquote(value.substr(0, value.find('\0')));
                }
            }
        }
    }
    return FirstChars(result, bufferChars - 1);
}

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                             const std::string& file)
{
    const std::string text = GetPrivateProfileString(section, key, "", file);
    if (text.empty())
        return defaultValue;
    size_t i = 0;
    while (i < text.size() && (IsBlank(text[i]) || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        value = value * 10u + static_cast<uint32_t>(text[i++] - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

namespace {

// A line break inside a written name or value would split its line and could forge other
// keys; it is written as a blank.
std::string OneLine(const char* text)
{
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

}  // namespace

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file)
{
    if (!section)
        return !key && !value ? true : plat::Fail(ERROR_INVALID_PARAMETER);
    const std::string sectionName = OneLine(section);
    const std::string keyName = key ? OneLine(key) : std::string();
    const std::string valueText = value ? OneLine(value) : std::string();
    std::lock_guard<std::mutex> lock(ProfileLock());
    const Profile* loaded = Load(file);
    if (!loaded)
        return false;
    const Profile before = *loaded;
    Profile profile = before;
    size_t header = FindSection(profile, sectionName);

    if (!key) {
        while (header != std::string::npos) {
            profile.lines.erase(profile.lines.begin() + static_cast<ptrdiff_t>(header),
                                profile.lines.begin() + static_cast<ptrdiff_t>(SectionEnd(profile, header)));
            header = FindSection(profile, sectionName);
        }
    } else if (!value) {
        if (header != std::string::npos) {
            const size_t line = FindKey(profile, header, keyName);
            if (line != std::string::npos)
                profile.lines.erase(profile.lines.begin() + static_cast<ptrdiff_t>(line));
        }
    } else if (header == std::string::npos) {
        profile.lines.push_back(ParseLine("[" + sectionName + "]"));
        profile.lines.push_back(ParseLine(keyName + "=" + valueText));
    } else if (const size_t line = FindKey(profile, header, keyName); line != std::string::npos) {
        profile.lines[line] = ParseLine(profile.lines[line].name + "=" + valueText);
    } else {
        // After the section's last line that is not blank, so blank lines before the next
        // section stay where they are.
        size_t at = SectionEnd(profile, header);
        while (at > header + 1 && Trim(profile.lines[at - 1].text).empty())
            --at;
        profile.lines.insert(profile.lines.begin() + static_cast<ptrdiff_t>(at),
                             ParseLine(keyName + "=" + valueText));
    }

    bool unchanged = profile.lines.size() == before.lines.size();
    for (size_t i = 0; unchanged && i < profile.lines.size(); ++i)
        unchanged = profile.lines[i].text == before.lines[i].text;
    if (unchanged)
        return true;  // nothing to write: deleting from a missing file creates nothing
    return Save(file, profile);
}

std::vector<std::string> GetPrivateProfileSection(const char* section, const std::string& file,
                                                  uint32_t bufferChars)
{
    std::vector<std::string> entries;
    if (!section || bufferChars < 2)
        return entries;
    std::vector<std::string> all;
    {
        std::lock_guard<std::mutex> lock(ProfileLock());
        const Profile* loaded = Load(file);
        if (!loaded)
            return entries;
        const Profile& profile = *loaded;
        const size_t header = FindSection(profile, section);
        if (header == std::string::npos)
            return entries;
        const size_t end = SectionEnd(profile, header);
        for (size_t i = header + 1; i < end; ++i) {
            const Line& line = profile.lines[i];
            if (line.kind == Line::Kind::Key)
                all.push_back(line.name + "=" + line.value);
            else if (const std::string_view t = Trim(line.text); !t.empty() && t.front() != ';')
                all.emplace_back(t);
        }
    }
    // Each entry and its terminator take room; the list's own terminator takes the last place.
    size_t room = bufferChars - 1;
    for (const std::string& entry : all) {
        const size_t length = CharCount(entry);
        if (length + 1 <= room) {
            entries.push_back(entry);
            room -= length + 1;
        } else {
            if (room > 1)
                entries.push_back(FirstChars(entry, room - 1));
            break;
        }
    }
    return entries;
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& file)
{
    std::vector<std::string> names;
    std::lock_guard<std::mutex> lock(ProfileLock());
    const Profile* loaded = Load(file);
    if (!loaded)
        return names;
    const Profile& profile = *loaded;
    for (const Line& line : profile.lines)
        if (line.kind == Line::Kind::Section) {
            bool seen = false;
            for (const std::string& name : names)
                seen = seen || plat::EqualNoCase(name, line.name);
            if (!seen)
                names.push_back(line.name);
        }
    return names;
}

std::vector<std::string> GetPrivateProfileKeyNames(const char* section, const std::string& file)
{
    std::vector<std::string> keys;
    if (!section)
        return keys;
    std::lock_guard<std::mutex> lock(ProfileLock());
    const Profile* loaded = Load(file);
    if (!loaded)
        return keys;
    const Profile& profile = *loaded;
    const size_t header = FindSection(profile, section);
    if (header == std::string::npos)
        return keys;
    const size_t end = SectionEnd(profile, header);
    for (size_t i = header + 1; i < end; ++i)
        if (profile.lines[i].kind == Line::Kind::Key) {
            bool seen = false;
            for (const std::string& key : keys)
                seen = seen || plat::EqualNoCase(key, profile.lines[i].name);
            if (!seen)
                keys.push_back(profile.lines[i].name);
        }
    return keys;
}

namespace plat {

void SetProfileFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(ProfileLock());
    ProfilePath() = path;
}

uint64_t ProfileParses()
{
    return g_parses.load();
}

std::string ProfileFile()
{
    std::lock_guard<std::mutex> lock(ProfileLock());
    return ProfilePath();
}

std::string GetProfileString(const char* section, const char* key, const char* defaultValue)
{
    return GetPrivateProfileString(section, key, defaultValue, ProfileFile());
}

int32_t GetProfileInt(const char* section, const char* key, int32_t defaultValue)
{
    return GetPrivateProfileInt(section, key, defaultValue, ProfileFile());
}

bool WriteProfileString(const char* section, const char* key, const char* value)
{
    return WritePrivateProfileString(section, key, value, ProfileFile());
}

bool WriteProfileInt(const char* section, const char* key, int32_t value)
{
    const std::string text = std::to_string(value);
    return WritePrivateProfileString(section, key, text.c_str(), ProfileFile());
}

}  // namespace plat
