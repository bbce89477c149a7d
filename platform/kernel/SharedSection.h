#pragma once
// Memory that processes share under a kernel object name: the home of named mappings and of
// the state of named events, semaphores and mutexes that another program creates or opens.
//
// The name is claimed as every kernel object name is (NamedClaim), and the creator's claim is
// what keeps the section alive: another process finds a section only while a living process
// holds its name, so what a crashed creator left behind is never opened, and the next creator
// of the name starts afresh. A section made without a name is private to the process.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

class NamedClaim;

class SharedSection {
public:
    enum class Kind : uint32_t { Mapping = 1, Mutex, Event, Semaphore };

    // The section of `name` with `size` bytes of content: made afresh (zeroed, then `init` on
    // the content before any other process can open it), or, when the name is held already,
    // the one that holds it; `existed` tells which. Null with the last error set on failure:
    // ERROR_INVALID_HANDLE when the name is held by an object of another kind (or, but for a
    // mapping, one with less content than `size`).
    static std::shared_ptr<SharedSection> Create(const char* name, Kind kind, size_t size,
                                                 const std::function<void(void*)>& init, bool& existed);
    // The section of `name` made by a living process (this one included), or null with
    // ERROR_FILE_NOT_FOUND (none) or ERROR_INVALID_HANDLE (another kind, or less content than
    // `minimum` bytes).
    static std::shared_ptr<SharedSection> Open(const char* name, Kind kind, size_t minimum = 0);

    SharedSection(const SharedSection&) = delete;
    SharedSection& operator=(const SharedSection&) = delete;
    ~SharedSection();

    void* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    // Keeps the memory mapped, also after the section itself is gone (a view of a mapping
    // outlives the mapping's handle).
    std::shared_ptr<void> Memory() const { return m_memory; }

    // Removes the files of the sections this process made, as it ends normally; handles that
    // stay open keep their memory.
    static void ForgetFilesOfThisProcess();

private:
    SharedSection() = default;
    static std::shared_ptr<SharedSection> OpenLocked(const char* name, Kind kind, size_t minimum);
    static std::shared_ptr<SharedSection> Adopt(void* base, size_t length, size_t size, Kind kind,
                                                const std::string& key);
    static std::shared_ptr<SharedSection> Checked(const std::shared_ptr<SharedSection>& section, Kind kind,
                                                  size_t minimum);
    // What this process already has under the name, while it is still the name's section.
    static std::shared_ptr<SharedSection> CurrentKnown(const char* name);
    static std::shared_ptr<SharedSection> MapFile(int fd, const std::string& key, Kind kind);

    std::shared_ptr<void> m_memory;
    void* m_data = nullptr;
    size_t m_size = 0;
    Kind m_kind = Kind::Mapping;
    std::string m_key;         // the scoped name; empty for a private section
    std::string m_file;        // the shared-memory name, for the creator
    unsigned long m_inode = 0; // tells a section from its successor under the same name
    bool m_owner = false;      // made the file, and removes it when done
    long m_ownerPid = 0;       // a forked child never removes its parent's file
    std::shared_ptr<NamedClaim> m_claim;
};

// The POSIX shared-memory name that holds the section of a kernel object name, as a test
// finds it under /dev/shm (without the leading '/').
std::string SharedSectionFileName(const std::string& name);

}  // namespace plat
