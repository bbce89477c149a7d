/*
 * Maps Windows drive paths onto the native file tree. C: and D: sit at configurable native
 * folders, and every other native path shows as Z:. One lazily loaded DriveConfig, guarded by its
 * own mutex, holds the two roots, the D: mount rule and the cached current folder; each change of
 * these increments the counter PathGeneration returns. FullWindowsPath makes a text absolute
 * against that cached folder. NativePath then walks it part by part, matching missing names
 * without case against the folder on disk, and WindowsPathUnder maps native paths back. Case
 * folding and wildcard matching work on UTF-16 units folded for ASCII and Latin-1.
 */
#include "platform/kernel/WinPath.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/kernel/CodePage.h"
#include "platform/kernel/WinError.h"

namespace plat {

namespace {

// Every field except the mutex is read and written only while the lock is held. loaded makes
// LoadLocked read the environment once.
struct DriveConfig {
    std::mutex lock;
    bool loaded = false;
    std::string c;
    std::string d;
    // While true, D: counts as present only when its root is itself a mount point.
    bool requireMountedD = true;
    // Set after the first presence check of C: has tried to create its folder; changing the C:
    // root resets it.
    bool cCreated = false;
    std::string cwd;  // Windows form; empty until first asked or set
};

DriveConfig& Config()
{
    // Allocated and never freed, so it stays usable during static destruction.
    static DriveConfig* config = new DriveConfig;
    return *config;
}

// Incremented by SetDriveRoot, SetRequireMountedD and SetCurrentDirectory.
std::atomic<uint64_t> g_pathGeneration{0};

// A lone "/" is kept; e.g. "/a/b//" becomes "/a/b".
std::string TrimSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// C: is taken from its environment variable when that is set and non-empty. Otherwise it falls
// back to XDG_DATA_HOME, then HOME/.local/share, then /tmp, each with the same subfolder appended.
// Without its own variable, D: stays empty and therefore absent.
void LoadLocked(DriveConfig& config)
{
    if (config.loaded)
        return;
    config.loaded = true;
    if (const char* c = std::getenv("VELMORA_DRIVE_C"); c && *c) {
        config.c = TrimSlash(c);
    } else {
        std::string base;
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
            base = xdg;
        else if (const char* home = std::getenv("HOME"); home && *home)
            base = std::string(home) + "/.local/share";
        else
            base = "/tmp";
        config.c = TrimSlash(base + "/velmora/C");
    }
    if (const char* d = std::getenv("VELMORA_DRIVE_D"); d && *d)
        config.d = TrimSlash(d);
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// stat follows links, so a link to a folder counts as a folder. Exists uses lstat, so a dangling
// link still exists.
bool IsDirectory(const std::string& native)
{
    struct stat st{};
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& native)
{
    struct stat st{};
    return lstat(native.c_str(), &st) == 0;
}

// Folds a code point for comparison: ASCII and Latin-1 letters to upper case.
char32_t Fold(char32_t c)
{
    // Latin-1 lower-case letters sit 32 above their capitals; e.g. 0xE9 folds to 0xC9. 0xF7 is
    // excluded, and 0xFF is outside the range and stays as it is.
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    return c;
}

// Folds each UTF-16 unit on its own, so surrogate halves pass through unchanged and the output has
// exactly one element per unit.
std::u32string Folded(std::string_view text)
{
    const std::u16string wide = Utf8ToUtf16(text);
    std::u32string out;
    out.reserve(wide.size());
    for (char16_t c : wide)
        out += Fold(c);
    return out;
}

// A mismatch after a '*' restarts just past the star, with the star covering one more name
// character. E.g. for pattern "*.txt" and name "a.b.txt", the partial match ".b" fails at "b", and
// the star grows until it covers "a.b". Stars left at the end of the pattern match the empty rest.
bool MatchFrom(const std::u32string& p, size_t pi, const std::u32string& n, size_t ni)
{
    // Iterative '*' matching with one back-track point, linear in practice.
    size_t starP = std::u32string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == U'*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*')
        ++pi;
    return pi == p.size();
}

// Returns the mount point equal to the given canonical path, or empty when no mount table line has
// it.
std::string MountPointOf(const std::string& canonical)
{
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point ...
        size_t pos = 0;
        // Skips four spaces, so pos ends on the space before the mount-point field.
        for (int field = 0; field < 4 && pos != std::string::npos; ++field)
            pos = line.find(' ', pos + 1);
        if (pos == std::string::npos)
            continue;
        const size_t end = line.find(' ', pos + 1);
        std::string mountPoint = line.substr(pos + 1, end - pos - 1);
        // Blanks and the like are written as octal escapes.
        std::string decoded;
        for (size_t i = 0; i < mountPoint.size(); ++i) {
            if (mountPoint[i] == '\\' && i + 3 < mountPoint.size()) {
                decoded += static_cast<char>(std::strtol(mountPoint.substr(i + 1, 3).c_str(), nullptr, 8));
                i += 3;
            } else {
                decoded += mountPoint[i];
            }
        }
        if (decoded == canonical)
            return decoded;
    }
    return {};
}

// Resolves links in the part of the path that exists and keeps the rest as written. On error, the
// input comes back unchanged.
std::string Canonical(const std::string& native)
{
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(native, ec);
    return ec ? native : TrimSlash(canonical.string());
}

// The part of a native path below a root, or nullopt-like false.
bool Below(const std::string& native, const std::string& root, std::string& rest)
{
    // An empty root, as an unset D: has, matches nothing.
    if (root.empty())
        return false;
    if (native == root) {
        rest.clear();
        return true;
    }
    // The prefix carries a trailing slash, so /database is not below /data; /data/x/y gives rest
    // x/y.
    const std::string prefix = root == "/" ? root : root + "/";
    if (native.compare(0, prefix.size(), prefix) == 0) {
        rest = native.substr(prefix.size());
        return true;
    }
    return false;
}

// Where the program's own file is mapped; dladdr names the program by argv[0], which may be
// relative to a folder that is no longer current.
const void* MainProgramBase()
{
    // Returning 1 stops the walk after the first entry. The address is the load bias plus the
    // lowest PT_LOAD address, which GetModuleFileName compares with dli_fbase.
    const void* base = nullptr;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            uintptr_t lowest = UINTPTR_MAX;
            for (int k = 0; k < info->dlpi_phnum; ++k)
                if (info->dlpi_phdr[k].p_type == PT_LOAD && info->dlpi_phdr[k].p_vaddr < lowest)
                    lowest = info->dlpi_phdr[k].p_vaddr;
            *static_cast<const void**>(data) =
                reinterpret_cast<const void*>(info->dlpi_addr + (lowest == UINTPTR_MAX ? 0 : lowest));
            return 1;  // the first entry is the program
        },
        &base);
    return base;
}

// The Windows form of a native path, given the roots of drives C: and D:.
std::string WindowsPathUnder(std::string_view nativePath, const std::string& c, const std::string& d)
{
    std::string native(nativePath);
    // A relative native path is joined to the process's working folder before normalising.
    if (native.empty() || native[0] != '/') {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer))
            native = std::string(buffer) + "/" + native;
    }
    native = TrimSlash(std::filesystem::path(native).lexically_normal().string());

    std::string rest;
    char drive = 'Z';
    if (Below(native, c, rest) || Below(native, Canonical(c), rest) ||
        Below(Canonical(native), Canonical(c), rest))
        drive = 'C';
    else if (Below(native, d, rest) || (!d.empty() && (Below(native, Canonical(d), rest) ||
                                                        Below(Canonical(native), Canonical(d), rest))))
        drive = 'D';
    else
        rest = native.substr(1);
    std::string out(1, drive);
    out += ":\\";
    for (char ch : rest)
        out += ch == '/' ? '\\' : ch;
    return out;
}

// Called with the configuration locked: it must not ask for the drive roots again.
std::string CurrentDirectoryLocked(DriveConfig& config)
{
    if (config.cwd.empty()) {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer))
            config.cwd = WindowsPathUnder(buffer, config.c, config.d);
        else
            config.cwd = "C:\\";
    }
    return config.cwd;
}

}  // namespace

std::string DriveRoot(char drive)
{
    DriveConfig& config = Config();
    std::lock_guard<std::mutex> lock(config.lock);
    LoadLocked(config);
    // Accepts either case. Z: is the native root, and any other letter gives an empty root.
    switch (drive) {
    case 'C':
    case 'c': return config.c;
    case 'D':
    case 'd': return config.d;
    case 'Z':
    case 'z': return "/";
    default: return {};
    }
}

void SetDriveRoot(char drive, const std::string& nativeRoot)
{
    DriveConfig& config = Config();
    std::lock_guard<std::mutex> lock(config.lock);
    LoadLocked(config);
    if (drive == 'C' || drive == 'c') {
        // An empty text clears the drive. A new C: root resets cCreated, so the next presence
        // check creates the new folder.
        config.c = nativeRoot.empty() ? std::string() : TrimSlash(nativeRoot);
        config.cCreated = false;
    } else if (drive == 'D' || drive == 'd') {
        config.d = nativeRoot.empty() ? std::string() : TrimSlash(nativeRoot);
    }
    ++g_pathGeneration;
}

void SetRequireMountedD(bool required)
{
    DriveConfig& config = Config();
    std::lock_guard<std::mutex> lock(config.lock);
    config.requireMountedD = required;
    ++g_pathGeneration;
}

uint64_t PathGeneration()
{
    return g_pathGeneration.load();
}

// C: is present once folder creation has been tried, whatever the outcome. D: needs an existing
// folder and, while the mount rule holds, a mount point exactly at its canonical root. Z: needs
// "/" to be a folder, and any other letter is absent.
bool IsDrivePresent(char drive)
{
    const char letter = Upper(drive);
    const std::string root = DriveRoot(letter);
    if (root.empty())
        return false;
    if (letter == 'C') {
        DriveConfig& config = Config();
        std::lock_guard<std::mutex> lock(config.lock);
        if (!config.cCreated) {
            // A fresh machine has no folder for C: yet; C: is always there.
            std::error_code ec;
            // Errors are ignored and cCreated is set anyway, so creation is not retried until the
            // C: root changes.
            std::filesystem::create_directories(config.c, ec);
            config.cCreated = true;
        }
        return true;
    }
    if (!IsDirectory(root))
        return false;
    if (letter == 'D') {
        bool required;
        {
            DriveConfig& config = Config();
            std::lock_guard<std::mutex> lock(config.lock);
            required = config.requireMountedD;
        }
        if (required)
            return !MountPointOf(Canonical(root)).empty();
    }
    return true;
}

std::string FullWindowsPath(std::string_view path)
{
    // An empty text or one starting with two separators gives empty, which NativePath reports as
    // ERROR_INVALID_NAME.
    if (path.empty())
        return {};
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return {};  // device and network names are not drive paths

    std::string current;
    // The current folder is read at most once per call, and only when a relative text needs it.
    auto cwd = [&]() -> const std::string& {
        if (current.empty()) {
            DriveConfig& config = Config();
            std::lock_guard<std::mutex> lock(config.lock);
            LoadLocked(config);
            current = CurrentDirectoryLocked(config);
        }
        return current;
    };

    char drive;
    std::string_view rest;
    std::string base;  // the absolute folder a relative text starts from
    // E.g. with current folder C:\Work, "C:notes" gives C:\Work\notes but "D:notes" gives
    // D:\notes, because a current folder is kept for one drive only.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        drive = Upper(path[0]);
        rest = path.substr(2);
        if (rest.empty() || !IsSeparator(rest[0])) {
            // "C:name" is relative to the current folder when it is on that drive.
            base = Upper(cwd()[0]) == drive ? cwd() : std::string(1, drive) + ":\\";
        }
    } else {
        drive = Upper(cwd()[0]);
        rest = path;
        // A text such as "\x" keeps the current drive but starts at that drive's root.
        if (!IsSeparator(rest[0]))
            base = cwd();
    }

    std::vector<std::string> parts;
    // Splits on either separator and drops "." and empty parts. ".." removes the last part but
    // never climbs above the drive root; e.g. "a\..\..\b" leaves just b.
    auto split = [&](std::string_view text) {
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && IsSeparator(text[i]))
                ++i;
            size_t j = i;
            while (j < text.size() && !IsSeparator(text[j]))
                ++j;
            if (j > i) {
                std::string_view part = text.substr(i, j - i);
                if (part == "..") {
                    if (!parts.empty())
                        parts.pop_back();
                } else if (part != ".") {
                    parts.emplace_back(part);
                }
            }
            i = j;
        }
    };
    if (!base.empty())
        split(std::string_view(base).substr(2));
    split(rest);

    std::string full(1, drive);
    full += ":\\";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            full += '\\';
        full += parts[k];
    }
    return full;
}

std::string NativePath(std::string_view windowsPath)
{
    const std::string full = FullWindowsPath(windowsPath);
    if (full.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    const char drive = full[0];
    // A missing D: reports ERROR_NOT_READY; any other missing drive reports ERROR_PATH_NOT_FOUND.
    if (!IsDrivePresent(drive)) {
        SetLastError(drive == 'D' ? ERROR_NOT_READY : ERROR_PATH_NOT_FOUND);
        return {};
    }
    std::string native = DriveRoot(drive);
    bool resolving = true;
    // Index 3 skips the "X:\" that FullWindowsPath puts at the start of every non-empty result.
    size_t i = 3;
    while (i < full.size()) {
        size_t j = full.find('\\', i);
        if (j == std::string::npos)
            j = full.size();
        const std::string part = full.substr(i, j - i);
        i = j + 1;
        // Avoids a double slash when the root is "/", as it is for Z:.
        std::string candidate = native == "/" ? "/" + part : native + "/" + part;
        // Each part is first tried as written, and if absent the folder is scanned for a name
        // equal without case; the first such entry readdir returns is taken. Once a part matches
        // nothing, resolving stops and the remaining parts are appended as written, so a path to a
        // file not yet created still resolves. E.g. C:\docs\New.txt with a folder Docs on disk
        // gives <C root>/Docs/New.txt.
        if (resolving && !Exists(candidate)) {
            resolving = false;
            if (DIR* dir = opendir(native.c_str())) {
                while (dirent* entry = readdir(dir)) {
                    const std::string name = entry->d_name;
                    if (name != "." && name != ".." && EqualNoCase(name, part)) {
                        candidate = native == "/" ? "/" + name : native + "/" + name;
                        resolving = true;
                        break;
                    }
                }
                closedir(dir);
            }
        }
        native = std::move(candidate);
    }
    return native;
}

std::string WindowsPath(std::string_view nativePath)
{
    return WindowsPathUnder(nativePath, DriveRoot('C'), DriveRoot('D'));
}

// Equal-length texts are compared byte by byte with ASCII upper-casing. The first non-ASCII byte
// on either side sends both whole texts to the UTF-16 fold; e.g. "é" and "É" have equal byte
// lengths and reach Folded.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    const auto ascii = [](std::string_view t) {
        for (char c : t)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    };
    if (a.size() == b.size()) {
        bool plain = true;
        for (size_t i = 0; i < a.size() && plain; ++i) {
            if (static_cast<unsigned char>(a[i]) >= 0x80 || static_cast<unsigned char>(b[i]) >= 0x80)
                plain = false;
            else if (Upper(a[i]) != Upper(b[i]))
                return false;
        }
        if (plain)
            return true;
    } else if (ascii(a) && ascii(b)) {
        return false;  // folding keeps the length of ASCII
    }
    return Folded(a) == Folded(b);
}

// ASCII bytes are upper-cased in place. At the first non-ASCII byte, the whole input is refolded
// from the start through UTF-16, so the work already done is discarded.
std::string CaseFolded(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            std::u16string folded;
            for (char32_t unit : Folded(text))
                folded += static_cast<char16_t>(unit);  // folding keeps UTF-16 units
            return Utf16ToUtf8(folded);
        }
        c = Upper(c);
    }
    return out;
}

// Only '*' and '?' count as wildcards here.
bool HasWildcards(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

// Both sides are folded first, so matching ignores ASCII and Latin-1 case. E.g. "REPORT.*" fails
// against "report" on the first try, then matches on the second with ".*" removed.
bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    const std::u32string p = Folded(pattern);
    const std::u32string n = Folded(name);
    if (MatchFrom(p, 0, n, 0))
        return true;
    // "name.*" also takes "name": the extension may be empty.
    if (p.size() >= 2 && p[p.size() - 2] == U'.' && p.back() == U'*' && n.find(U'.') == std::u32string::npos)
        return MatchFrom(p.substr(0, p.size() - 2), 0, n, 0);
    return false;
}

}  // namespace plat

std::string GetCurrentDirectory()
{
    plat::DriveConfig& config = plat::Config();
    // Takes the lock so the drive roots and the cached folder are read together.
    std::lock_guard<std::mutex> lock(config.lock);
    plat::LoadLocked(config);
    return plat::CurrentDirectoryLocked(config);
}

// Neither chdir nor the cache runs unless the target is a folder. An existing non-folder gives
// ERROR_DIRECTORY and a missing one ERROR_FILE_NOT_FOUND. The cache stores the normalised Windows
// text, not a form rebuilt from the native path.
bool SetCurrentDirectory(const std::string& path)
{
    const std::string full = plat::FullWindowsPath(path);
    const std::string native = plat::NativePath(full);
    if (native.empty())
        return false;
    if (!plat::IsDirectory(native))
        return plat::Fail(plat::Exists(native) ? ERROR_DIRECTORY : ERROR_FILE_NOT_FOUND);
    if (chdir(native.c_str()) != 0)
        return plat::FailFromErrno(errno);
    plat::DriveConfig& config = plat::Config();
    std::lock_guard<std::mutex> lock(config.lock);
    config.cwd = full;
    ++plat::g_pathGeneration;
    return true;
}

std::string GetModuleFileName(const void* addressInModule)
{
    std::string native;
    // A library address is resolved through dladdr and realpath. An address in the program, a null
    // address or a failed lookup falls back to /proc/self/exe, because the program is recognised
    // by its load base.
    if (addressInModule) {
        Dl_info info{};
        if (dladdr(addressInModule, &info) && info.dli_fname && info.dli_fname[0] &&
            info.dli_fbase != plat::MainProgramBase()) {
            char resolved[PATH_MAX];
            if (realpath(info.dli_fname, resolved))
                native = resolved;
        }
    }
    if (native.empty()) {
        char buffer[PATH_MAX];
        // readlink does not add a terminating zero, so the returned length is used. A failed or
        // empty link gives an empty name.
        const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0)
            return {};
        native.assign(buffer, static_cast<size_t>(n));
    }
    return plat::WindowsPath(native);
}

// Bit n stands for letter 'A' + n. Z: (bit 25) is always set, and C: (bit 2) and D: (bit 3) are
// set when present; e.g. all three give 0x200000C. Asking about C: may create its folder.
uint32_t GetLogicalDrives()
{
    uint32_t drives = 1u << 25;
    if (plat::IsDrivePresent('C'))
        drives |= 1u << 2;
    if (plat::IsDrivePresent('D'))
        drives |= 1u << 3;
    return drives;
}
