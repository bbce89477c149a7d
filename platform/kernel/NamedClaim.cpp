/*
 * Gives each kernel object name one claim per process, visible to other processes. The name is
 * scoped by user id and a hash of DriveRoot('C'), then bound as a Linux abstract-namespace socket,
 * so other processes find it taken until this one exits. A registry of weak pointers, guarded by
 * one mutex, hands the same live claim back to later callers in this process. The destructor
 * closes the socket and removes the registry entry.
 */
#include "platform/kernel/NamedClaim.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/kernel/WinPath.h"

namespace plat {

namespace {

std::mutex g_registryLock;
std::map<std::string, std::weak_ptr<NamedClaim>>& Registry()
{
    // Allocated once and never freed, so claims destroyed late in process exit still find the map.
    static auto* registry = new std::map<std::string, std::weak_ptr<NamedClaim>>;
    return *registry;
}

uint64_t Fnv1a(const std::string& text)
{
    uint64_t hash = 1469598103934665603ull;
    // Each byte is XORed in and then multiplied, so byte order changes the result.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string ScopedObjectName(const std::string& name)
{
    char scope[64];
    std::snprintf(scope, sizeof scope, "velmora.%u.%016llx.", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long long>(Fnv1a(DriveRoot('C'))));
    std::string full = scope + name;
    // The prefix is at most 36 characters, so a hashed name stays far inside sun_path after its
    // leading zero byte.
    if (full.size() > 100) {
        char hashed[24];
        std::snprintf(hashed, sizeof hashed, "#%016llx", static_cast<unsigned long long>(Fnv1a(name)));
        full = scope + std::string(hashed);
    }
    return full;
}

std::shared_ptr<NamedClaim> NamedClaim::Claim(const std::string& name, bool& alreadyExisted)
{
    const std::string key = ScopedObjectName(name);
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto found = Registry().find(key);
    // An entry whose claim has died counts as absent; the new claim replaces it below.
    if (found != Registry().end())
        if (auto claim = found->second.lock()) {
            alreadyExisted = true;
            return claim;
        }

    std::shared_ptr<NamedClaim> claim(new NamedClaim);
    claim->m_key = key;
    alreadyExisted = false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Abstract namespace: a leading zero byte, then the name (no file, gone with the process).
        std::memcpy(address.sun_path + 1, key.data(), key.size());
        const socklen_t length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + key.size());
        // Another process holding the name makes bind fail with EADDRINUSE; the claim is then
        // returned without a socket.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            claim->m_socket = fd;
        } else {
            alreadyExisted = errno == EADDRINUSE;
            close(fd);
        }
    }
    // A claim without a socket is registered too, so this process still shares one object per
    // name.
    Registry()[key] = claim;
    return claim;
}

NamedClaim::~NamedClaim()
{
    std::lock_guard<std::mutex> lock(g_registryLock);
    if (m_socket >= 0)
        close(m_socket);
    auto found = Registry().find(m_key);
    // Between the last reference dropping and this lock, Claim may have put a live claim under the
    // key; only a dead entry is erased.
    if (found != Registry().end() && found->second.expired())
        Registry().erase(found);
}

}  // namespace plat
