#include "platform/kernel/PrivateProfile.h"

#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/FileWatch.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/IniText.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinPath.h"

namespace {

// One lock for every settings file: a read never sees half of a read-modify-write.
std::mutex& ProfileLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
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

// A file's parsed text, kept between reads: a start reads hundreds of keys from one file. The
// system's change notices (on the file and its folder) tell when the file may have changed,
// and only then are its bytes read again and, when they differ, parsed again. Where no notices
// come (the watch limit reached), file times must do; they are coarse (a clock tick, two
// seconds on FAT), so a file changed in place within one tick keeps its stamp: until its times
// lie well before the last check, its bytes are read and compared at each use.
struct CachedProfile {
    Stamp stamp;
    timespec checkedAt{};
    size_t hash = 0;  // of the bytes the text came from or was written as
    plat::IniText text;
};

constexpr time_t kCoarseTimeSeconds = 3;

std::unordered_map<std::string, CachedProfile>& Cache()
{
    static auto* cache = new std::unordered_map<std::string, CachedProfile>;
    return *cache;
}

plat::FileWatch& Watch()
{
    static auto* watch = new plat::FileWatch;
    return *watch;
}

std::atomic<uint64_t> g_parses{0};
std::atomic<uint64_t> g_reads{0};
std::atomic<uint64_t> g_rewrites{0};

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

size_t HashOf(const std::string& bytes)
{
    return std::hash<std::string_view>{}(bytes);
}

// The native paths of the settings files' path texts, resolved again when the drives or the
// current directory change, or when the file is no longer there: a start reads hundreds of
// keys, and resolving a path looks at each of its folders.
struct Resolved {
    uint64_t generation = 0;
    std::string native;
};

std::unordered_map<std::string, Resolved>& Resolutions()
{
    static auto* resolutions = new std::unordered_map<std::string, Resolved>;
    return *resolutions;
}

std::string NativeOf(const std::string& file, bool again = false)
{
    const uint64_t generation = plat::PathGeneration();
    Resolved& resolved = Resolutions()[file];
    if (again || resolved.native.empty() || resolved.generation != generation)
        resolved = Resolved{generation, plat::NativePath(file)};
    return resolved.native;
}

// Under the lock. The file's cached entry, its bytes read again only when it may have changed;
// null when the file cannot be read or is missing (`missing` then tells which).
CachedProfile* Load(const std::string& file, bool& missing)
{
    missing = false;
    std::string native = NativeOf(file);
    auto& cache = Cache();
    auto found = cache.find(native);
    // What the system watches, it tells of every change to; file times must do for the rest.
    if (found != cache.end() && Watch().IsUnchanged(native))
        return &found->second;
    Stamp before;
    bool stamped = !native.empty() && StampOf(native, before);
    if (!stamped && !native.empty()) {
        native = NativeOf(file, true);  // gone from where it was: found anew, perhaps by another case
        stamped = !native.empty() && StampOf(native, before);
        found = cache.find(native);
    }
    if (stamped && found != cache.end() && found->second.stamp == before && Settled(found->second))
        return &found->second;
    // Watched before the read: a change while it reads is noticed.
    if (stamped)
        Watch().Watch(native);
    const timespec checkedAt = Now();
    std::string bytes;
    ++g_reads;
    if (!plat::ReadWholeFile(file, bytes)) {
        if (found != cache.end())
            cache.erase(found);
        Watch().Forget(native);
        const uint32_t error = GetLastError();
        missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    Stamp after;
    const bool steady = stamped && StampOf(native, after) && after == before;
    const bool known = found != cache.end();
    CachedProfile& entry = cache[native];
    const size_t hash = HashOf(bytes);
    if (!known || hash != entry.hash) {
        entry.text = plat::IniText(bytes);
        entry.hash = hash;
        ++g_parses;
    }
    // A file that changed while it was read is read again next time.
    entry.stamp = steady ? after : Stamp{};
    entry.checkedAt = checkedAt;
    return &entry;
}

const plat::IniText* LoadText(const std::string& file)
{
    static const plat::IniText missingText;
    bool missing = false;
    const CachedProfile* entry = Load(file, missing);
    return entry ? &entry->text : missing ? &missingText : nullptr;
}

// Under the lock: writes the entry's text over the file. A failure drops the entry, so the
// next read finds the file as it is.
bool Save(const std::string& file, CachedProfile& entry)
{
    const std::string native = NativeOf(file, true);
    const std::string bytes = entry.text.Bytes();
    const size_t hash = HashOf(bytes);
    if (hash == entry.hash && entry.stamp.size >= 0)
        return true;  // changes that undid each other: the file holds these bytes already
    ++g_rewrites;
    if (!plat::WriteFileAtomically(file, bytes)) {
        Cache().erase(native);
        Watch().Forget(native);
        return false;
    }
    // What was written is what the next read finds, unless the file changes again; the
    // notices of this write itself are taken here.
    Watch().Watch(native);
    entry.hash = hash;
    entry.checkedAt = Now();
    if (!StampOf(native, entry.stamp))
        entry.stamp = Stamp{};
    return true;
}

std::string Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return std::string(value.substr(1, value.size() - 2));
    return std::string(value);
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

// A line break inside a written name or value would split its line and could forge other
// keys; it is written as a blank.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

// One change: a value set, or without one the key deleted, or without a key the section.
struct Change {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
};

// Makes the changes on the file's text (then drops its damage when asked) and writes it once
// when any changed it.
bool Apply(const std::vector<Change>& changes, const std::string& file,
           plat::ProfileDamage damage = plat::ProfileDamage::Kept)
{
    std::lock_guard<std::mutex> lock(ProfileLock());
    bool missing = false;
    CachedProfile* entry = Load(file, missing);
    if (!entry && !missing)
        return false;
    CachedProfile created;
    CachedProfile& target = entry ? *entry : created;
    bool changed = false;
    for (const Change& c : changes) {
        if (!c.key)
            changed = target.text.DeleteSection(c.section) || changed;
        else if (!c.value)
            changed = target.text.DeleteKey(c.section, *c.key) || changed;
        else
            changed = target.text.Set(c.section, *c.key, *c.value) || changed;
    }
    if (damage == plat::ProfileDamage::Dropped)
        changed = target.text.DropDamage() || changed;
    if (!changed)
        return true;  // nothing to write: deleting from a missing file creates nothing
    if (entry)
        return Save(file, *entry);
    // A new file: kept once it is there.
    const std::string native = NativeOf(file, true);
    CachedProfile& kept = Cache()[native];
    kept = std::move(created);
    return Save(file, kept);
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
        if (const plat::IniText* text = LoadText(file))
            if (const std::optional<std::string_view> value = text->Find(section, key))
                result = Unquote(*value);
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

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file)
{
    if (!section)
        return !key && !value ? true : plat::Fail(ERROR_INVALID_PARAMETER);
    Change change{OneLine(section), std::nullopt, std::nullopt};
    if (key)
        change.key = OneLine(key);
    if (key && value)
        change.value = OneLine(value);
    return Apply({change}, file);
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
        const plat::IniText* text = LoadText(file);
        if (!text)
            return entries;
        all = text->Entries(section);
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
    std::lock_guard<std::mutex> lock(ProfileLock());
    const plat::IniText* text = LoadText(file);
    return text ? text->SectionNames() : std::vector<std::string>{};
}

std::vector<std::string> GetPrivateProfileKeyNames(const char* section, const std::string& file)
{
    if (!section)
        return {};
    std::lock_guard<std::mutex> lock(ProfileLock());
    const plat::IniText* text = LoadText(file);
    return text ? text->KeyNames(section) : std::vector<std::string>{};
}

namespace plat {

bool WriteProfileKeys(const std::string& file, const std::vector<ProfileKey>& keys, ProfileDamage damage)
{
    std::vector<Change> changes;
    changes.reserve(keys.size());
    for (const ProfileKey& k : keys) {
        Change change{OneLine(k.section), OneLine(k.key), std::nullopt};
        if (k.value)
            change.value = OneLine(*k.value);
        changes.push_back(std::move(change));
    }
    return Apply(changes, file, damage);
}

bool IsProfileWhole(const std::string& file)
{
    std::lock_guard<std::mutex> lock(ProfileLock());
    bool missing = false;
    const CachedProfile* entry = Load(file, missing);
    return entry && entry->text.IsWhole();
}

bool ProfileDamageMayHaveLostValues(const std::string& file)
{
    std::lock_guard<std::mutex> lock(ProfileLock());
    bool missing = false;
    const CachedProfile* entry = Load(file, missing);
    return entry && entry->text.MayHaveLostValues();
}

void SetProfileFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(ProfileLock());
    ProfilePath() = path;
}

uint64_t ProfileParses()
{
    return g_parses.load();
}

uint64_t ProfileReads()
{
    return g_reads.load();
}

uint64_t ProfileRewrites()
{
    return g_rewrites.load();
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
