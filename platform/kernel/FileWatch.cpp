#include "platform/kernel/FileWatch.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

namespace {

// A child process shares its parent's notice queue: what it read there the parent would never
// see. So a child opens a queue of its own before it looks.
std::atomic<int> g_forks{0};

void CountFork()
{
    g_forks.fetch_add(1, std::memory_order_relaxed);
}

// What changes a file's bytes or what its name stands for.
constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

namespace plat {

FileWatch::~FileWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool FileWatch::Open()
{
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, &CountFork); });
    const int generation = g_forks.load(std::memory_order_relaxed);
    if (m_fd >= 0 && generation == m_generation)
        return true;
    if (m_fd >= 0)
        close(m_fd);  // the parent's queue, inherited: left to the parent
    m_files.clear();
    m_watchers.clear();
    m_generation = generation;
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return m_fd >= 0;
}

void FileWatch::MarkChanged(int watch, const char* name)
{
    const auto it = m_watchers.find(watch);
    if (it == m_watchers.end())
        return;
    for (const std::string& native : it->second) {
        File& file = m_files[native];
        if (!name || file.name == name)
            file.changed = true;
    }
}

void FileWatch::Unwatch(int watch)
{
    const auto it = m_watchers.find(watch);
    if (it == m_watchers.end())
        return;
    for (const std::string& native : it->second) {
        File& file = m_files[native];
        file.changed = true;
        if (file.fileWatch == watch)
            file.fileWatch = -1;
        if (file.folderWatch == watch)
            file.folderWatch = -1;
    }
    m_watchers.erase(it);
}

void FileWatch::TakeNotices()
{
    if (!Open())
        return;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return;  // EAGAIN: nothing more
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                for (auto& [native, file] : m_files)
                    file.changed = true;
            } else if (event->mask & IN_IGNORED) {
                Unwatch(event->wd);
            } else {
                // A folder's notice names the entry; a file's own notice names none.
                MarkChanged(event->wd, event->len > 0 && !(event->mask & (IN_DELETE_SELF | IN_MOVE_SELF))
                                           ? event->name
                                           : nullptr);
            }
        }
    }
}

bool FileWatch::Watch(const std::string& native)
{
    TakeNotices();
    if (m_fd < 0)
        return false;
    const size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
    File file;
    file.name = slash == std::string::npos ? native : native.substr(slash + 1);
    // A folder or file watched already gives its watch again; the file's may be a new one
    // (another file renamed over it).
    file.folderWatch = inotify_add_watch(m_fd, folder.c_str(), kFolderEvents);
    file.fileWatch = inotify_add_watch(m_fd, native.c_str(), kFileEvents);
    file.changed = file.folderWatch < 0 || file.fileWatch < 0;
    for (int watch : {file.folderWatch, file.fileWatch})
        if (watch >= 0)
            m_watchers[watch].push_back(native);
    const bool watched = !file.changed;
    const File before = m_files.count(native) ? m_files[native] : File{};
    m_files[native] = file;
    // The watches it had before, told about it no more; a watch that tells about nobody goes.
    for (int watch : {before.folderWatch, before.fileWatch}) {
        const auto watchers = m_watchers.find(watch);
        if (watchers == m_watchers.end())
            continue;
        const auto at = std::find(watchers->second.begin(), watchers->second.end(), native);
        if (at != watchers->second.end())
            watchers->second.erase(at);
        if (watchers->second.empty()) {
            inotify_rm_watch(m_fd, watch);
            m_watchers.erase(watchers);
        }
    }
    if (!watched)
        Forget(native);
    return watched;
}

bool FileWatch::IsUnchanged(const std::string& native)
{
    TakeNotices();
    const auto it = m_files.find(native);
    return it != m_files.end() && !it->second.changed;
}

void FileWatch::Forget(const std::string& native)
{
    const auto it = m_files.find(native);
    if (it == m_files.end())
        return;
    for (int watch : {it->second.folderWatch, it->second.fileWatch}) {
        const auto watchers = m_watchers.find(watch);
        if (watchers == m_watchers.end())
            continue;
        std::erase(watchers->second, native);
        // A watch that tells about nobody goes; the folder's, shared, stays while others use it.
        if (watchers->second.empty()) {
            inotify_rm_watch(m_fd, watch);
            m_watchers.erase(watchers);
        }
    }
    m_files.erase(it);
}

}  // namespace plat
