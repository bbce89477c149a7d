#include "platform/kernel/SharedSection.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "platform/kernel/NamedClaim.h"
#include "platform/kernel/WinError.h"

namespace plat {

namespace {

// The first bytes of every section: what it is and how much it holds. The marker is written
// last, so a section still being made is not opened.
struct SectionHeader {
    std::atomic<uint32_t> marker;
    uint32_t kind;
    uint64_t size;
};
constexpr uint32_t kReady = 0x56534543;  // "VSEC"
constexpr size_t kHeaderBytes = 64;      // keeps the content aligned for the lock objects in it
static_assert(sizeof(SectionHeader) <= kHeaderBytes);
static_assert(std::atomic<uint32_t>::is_always_lock_free);

std::mutex g_lock;

// The sections this process has made or opened, by scoped name: a second handle to a name
// shares the first one's memory.
std::map<std::string, std::weak_ptr<SharedSection>>& Registry()
{
    static auto* registry = new std::map<std::string, std::weak_ptr<SharedSection>>;
    return *registry;
}

// Whether a living process holds the claim on a scoped name: its abstract socket is listed.
// Read rather than probed, so looking never takes the name from a creator starting up.
bool NameIsHeld(const std::string& key)
{
    std::ifstream in("/proc/net/unix");
    if (!in)
        return true;
    const std::string suffix = " @" + key;
    std::string line;
    while (std::getline(in, line))
        if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    return false;
}

// The mapping of a section's memory, undone when its last user lets go.
std::shared_ptr<void> Unmapper(void* base, size_t length)
{
    return std::shared_ptr<void>(base, [length](void* p) { munmap(p, length); });
}

std::shared_ptr<SharedSection> Failed(uint32_t error)
{
    SetLastError(error);
    return nullptr;
}

}  // namespace

std::string SharedSectionFileName(const std::string& name)
{
    // '/' cannot appear in a shared-memory name; '%' is escaped too so names stay distinct.
    std::string out;
    for (char c : ScopedObjectName(name)) {
        if (c == '/')
            out += "%2F";
        else if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

std::shared_ptr<SharedSection> SharedSection::Adopt(void* base, size_t length, size_t size, Kind kind,
                                                    const std::string& key)
{
    std::shared_ptr<SharedSection> section(new SharedSection);
    section->m_memory = Unmapper(base, length);
    section->m_data = static_cast<unsigned char*>(base) + kHeaderBytes;
    section->m_size = size;
    section->m_kind = kind;
    section->m_key = key;
    return section;
}

std::shared_ptr<SharedSection> SharedSection::MapFile(int fd, const std::string& key, Kind kind)
{
    struct stat st {};
    if (fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) < kHeaderBytes)
        return Failed(ERROR_FILE_NOT_FOUND);
    const size_t length = static_cast<size_t>(st.st_size);
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED)
        return Failed(Win32ErrorFromErrno(errno));
    auto* header = static_cast<SectionHeader*>(base);
    uint32_t error = ERROR_SUCCESS;
    if (header->marker.load(std::memory_order_acquire) != kReady)
        error = ERROR_FILE_NOT_FOUND;
    else if (header->kind != static_cast<uint32_t>(kind))
        error = ERROR_INVALID_HANDLE;
    if (error != ERROR_SUCCESS) {
        munmap(base, length);
        return Failed(error);
    }
    // The header is another process's word: the content never reaches past the file.
    const auto size = static_cast<size_t>(std::min<uint64_t>(header->size, length - kHeaderBytes));
    auto section = Adopt(base, length, size, kind, key);
    section->m_inode = st.st_ino;
    return section;
}

std::shared_ptr<SharedSection> SharedSection::Create(const char* name, Kind kind, size_t size,
                                                     const std::function<void(void*)>& init, bool& existed)
{
    existed = false;
    if (!name || !*name) {
        const size_t length = kHeaderBytes + size;
        void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            return Failed(Win32ErrorFromErrno(errno));
        auto section = Adopt(base, length, size, kind, std::string());
        if (init)
            init(section->m_data);
        return section;
    }

    std::lock_guard<std::mutex> lock(g_lock);
    const std::string key = ScopedObjectName(name);
    if (auto known = CurrentKnown(name)) {
        existed = true;
        return Checked(known, kind, kind == Kind::Mapping ? 0 : size);
    }
    std::shared_ptr<NamedClaim> claim = NamedClaim::Claim(name, existed);
    if (existed) {
        // Held elsewhere: open what its holder made; a holder without a section is an object
        // of another kind.
        claim.reset();
        auto opened = OpenLocked(name, kind, kind == Kind::Mapping ? 0 : size);
        if (!opened && GetLastError() == ERROR_FILE_NOT_FOUND)
            SetLastError(ERROR_INVALID_HANDLE);
        return opened;
    }

    const std::string file = "/" + SharedSectionFileName(name);
    shm_unlink(file.c_str());  // what a creator that died left behind
    const int fd = shm_open(file.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return Failed(Win32ErrorFromErrno(errno));
    const size_t length = kHeaderBytes + size;
    void* base = MAP_FAILED;
    struct stat st {};
    if (ftruncate(fd, static_cast<off_t>(length)) == 0 && fstat(fd, &st) == 0)
        base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    const int err = errno;
    close(fd);
    if (base == MAP_FAILED) {
        shm_unlink(file.c_str());
        return Failed(Win32ErrorFromErrno(err));
    }
    auto section = Adopt(base, length, size, kind, key);
    section->m_file = file;
    section->m_inode = st.st_ino;
    section->m_owner = true;
    section->m_ownerPid = getpid();
    section->m_claim = std::move(claim);
    auto* header = static_cast<SectionHeader*>(base);
    header->kind = static_cast<uint32_t>(kind);
    header->size = size;
    if (init)
        init(section->m_data);
    header->marker.store(kReady, std::memory_order_release);
    Registry()[key] = section;
    return section;
}

std::shared_ptr<SharedSection> SharedSection::Open(const char* name, Kind kind, size_t minimum)
{
    if (!name || !*name)
        return Failed(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> lock(g_lock);
    return OpenLocked(name, kind, minimum);
}

std::shared_ptr<SharedSection> SharedSection::Checked(const std::shared_ptr<SharedSection>& section, Kind kind,
                                                      size_t minimum)
{
    if (section->m_kind != kind || section->m_size < minimum)
        return Failed(ERROR_INVALID_HANDLE);
    return section;
}

std::shared_ptr<SharedSection> SharedSection::CurrentKnown(const char* name)
{
    auto known = Registry()[ScopedObjectName(name)].lock();
    if (!known || known->m_owner)
        return known;
    // Opened from another process: only while that process's section is still the one under
    // the name (its creator alive, not replaced by a new creator's).
    const int fd = shm_open(("/" + SharedSectionFileName(name)).c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    const bool same = fstat(fd, &st) == 0 && st.st_ino == known->m_inode;
    close(fd);
    return same && NameIsHeld(known->m_key) ? known : nullptr;
}

std::shared_ptr<SharedSection> SharedSection::OpenLocked(const char* name, Kind kind, size_t minimum)
{
    const std::string key = ScopedObjectName(name);
    if (auto known = CurrentKnown(name))
        return Checked(known, kind, minimum);
    const std::string file = "/" + SharedSectionFileName(name);
    const int fd = shm_open(file.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return Failed(errno == ENOENT ? ERROR_FILE_NOT_FOUND : Win32ErrorFromErrno(errno));
    if (!NameIsHeld(key)) {
        close(fd);
        return Failed(ERROR_FILE_NOT_FOUND);
    }
    auto section = MapFile(fd, key, kind);
    close(fd);
    if (!section)
        return nullptr;
    Registry()[key] = section;
    return Checked(section, kind, minimum);
}

SharedSection::~SharedSection()
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (m_owner && m_ownerPid == getpid())
        shm_unlink(m_file.c_str());
    if (!m_key.empty()) {
        auto found = Registry().find(m_key);
        if (found != Registry().end() && found->second.expired())
            Registry().erase(found);
    }
    m_claim.reset();
}

namespace {

// A process that ends normally takes the files of the sections it made with it, also those
// whose handles it never closed.
struct RemoveFilesAtExit {
    ~RemoveFilesAtExit() { SharedSection::ForgetFilesOfThisProcess(); }
} g_removeFilesAtExit;

}  // namespace

void SharedSection::ForgetFilesOfThisProcess()
{
    std::vector<std::shared_ptr<SharedSection>> alive;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        for (auto& [key, weak] : Registry())
            if (auto section = weak.lock()) {
                if (section->m_owner && section->m_ownerPid == getpid())
                    shm_unlink(section->m_file.c_str());
                section->m_owner = false;
                alive.push_back(std::move(section));
            }
    }
}

}  // namespace plat
