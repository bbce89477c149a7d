#pragma once
// Tells without reading a file whether it may have changed since it was last looked at, from
// the system's change notices (inotify) on the file and on its folder: a write in place, a
// change of its times or mode, a rename or copy over it, its removal. File times cannot tell
// this alone: they move in clock ticks (seconds on FAT), and a file rewritten in place within
// one tick keeps them. Not thread-safe: its owner locks around it.
#include <map>
#include <string>
#include <vector>

namespace plat {

class FileWatch {
public:
    FileWatch() = default;
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches the file (native path) from now on: notices that came before are taken first, so
    // IsUnchanged holds until something changes it after this call. False when the system
    // cannot watch it (no such file, no notices on this system, the watch limit reached).
    bool Watch(const std::string& native);
    // Whether the file is watched and no notice of a change to it came since Watch.
    bool IsUnchanged(const std::string& native);
    void Forget(const std::string& native);

private:
    struct File {
        int fileWatch = -1;
        int folderWatch = -1;
        std::string name;
        bool changed = true;
    };

    bool Open();
    void TakeNotices();
    void Unwatch(int watch);
    void MarkChanged(int watch, const char* name);

    int m_fd = -1;
    int m_generation = -1;
    std::map<std::string, File> m_files;
    // Each watch and the files it tells about.
    std::map<int, std::vector<std::string>> m_watchers;
};

}  // namespace plat
