/*
 * Keeps the process-wide resource registry: dialog templates and tool bars by id, each owned
 * through a unique_ptr, and the list of picture folders. Every access takes the one registry
 * mutex. A pointer from FindDialogTemplate or FindToolBar stays valid until the same id is
 * registered again, because that replaces and destroys the old entry. The program's default
 * picture folder is put first in the list lazily, on the first PictureFolders call, so folders
 * added earlier come after it. SetPictureFoldersForTests replaces the list and skips that step.
 */
#include "platform/ui/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace plat {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<unsigned, std::unique_ptr<DialogTemplate>> dialogs;
    std::map<unsigned, std::unique_ptr<ToolBarTemplate>> toolBars;
    bool foldersSet = false;
    std::vector<std::string> folders;
};

Registry& TheRegistry()
{
    static auto* r = new Registry;  // used from static initialisers of any module
    return *r;
}

// MulDiv's rounding: half away from zero.
int MulDiv(int v, int num, int den)
{
    // For example, MulDiv(3, 6, 4) gives (18 + 2) / 4 = 5, with 4.5 rounded up. MulDiv(-3, 6, 4)
    // gives -5.
    long long p = static_cast<long long>(v) * num;
    return static_cast<int>(p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den));
}

}  // namespace

namespace {

// "<resources>/pictures/<below>": under $VELMORA_RESOURCE_DIR, else the first resources folder
// holding it from `from` upwards (the build tree keeps the resources above the programs).
std::string FindPictureFolder(const std::filesystem::path& from, const std::string& below)
{
    namespace fs = std::filesystem;
    // An empty name gives the pictures folder itself.
    const fs::path relative = below.empty() ? fs::path("pictures") : fs::path("pictures") / below;
    if (const char* dir = std::getenv("VELMORA_RESOURCE_DIR"); dir && *dir)
        return (fs::path(dir) / relative).string();
    for (fs::path p = from; !p.empty(); p = p.parent_path()) {
        fs::path candidate = p / "resources" / relative;
        // Taking an error_code keeps a missing or unreadable folder from throwing.
        std::error_code missing;  // a folder that is not there is no reason to stop looking
        if (fs::is_directory(candidate, missing))
            return candidate.string();
        // The root's parent is the root itself, so the walk stops there.
        if (p == p.root_path())
            break;
    }
    // When nothing is found, the path under `from` is returned even though it does not exist.
    return (from / "resources" / relative).string();
}

}  // namespace

std::string DefaultPictureFolder()
{
    std::error_code ec;
    // When the link cannot be read, `from` is empty. The search loop then does not run, and the
    // result is the relative "resources/pictures".
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return FindPictureFolder(ec ? std::filesystem::path() : exe.parent_path(), "");
}

std::string LibraryPictureFolder(const std::string& nativeLibraryPath, const std::string& name)
{
    return FindPictureFolder(std::filesystem::path(nativeLibraryPath).parent_path(), name);
}

int DialogUnitsToPixelsX(int dlu)
{
    return MulDiv(dlu, kDialogBaseX, 4);
}

int DialogUnitsToPixelsY(int dlu)
{
    // With a base of 13 per 8 units, 8 units give 13 px. 14 units give (182 + 4) / 8 = 23 px.
    return MulDiv(dlu, kDialogBaseY, 8);
}

namespace {

// A later registration of the same id replaces the earlier one.
template <typename T>
void Put(std::map<unsigned, std::unique_ptr<T>> Registry::*table, T item)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The id is read before the item is moved into the map.
    const unsigned id = item.id;
    (r.*table)[id] = std::make_unique<T>(std::move(item));
}

template <typename T>
const T* Get(std::map<unsigned, std::unique_ptr<T>> Registry::*table, unsigned id)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = (r.*table).find(id);
    return it == (r.*table).end() ? nullptr : it->second.get();
}

}  // namespace

void RegisterDialogTemplate(DialogTemplate dialogTemplate)
{
    Put(&Registry::dialogs, std::move(dialogTemplate));
}

const DialogTemplate* FindDialogTemplate(unsigned id)
{
    return Get(&Registry::dialogs, id);
}

void RegisterToolBar(ToolBarTemplate toolBar)
{
    Put(&Registry::toolBars, std::move(toolBar));
}

const ToolBarTemplate* FindToolBar(unsigned id)
{
    return Get(&Registry::toolBars, id);
}

std::vector<std::string> PictureFolders()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.foldersSet) {
        // Inserted at the front, ahead of any folder AddPictureFolder added earlier.
        r.folders.insert(r.folders.begin(), DefaultPictureFolder());
        r.foldersSet = true;
    }
    return r.folders;
}

void AddPictureFolder(const std::string& folder)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.folders.push_back(folder);
}

void RemovePictureFolder(const std::string& folder)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = std::find(r.folders.begin(), r.folders.end(), folder);
    if (it != r.folders.end())
        r.folders.erase(it);
}

void SetPictureFoldersForTests(std::vector<std::string> folders)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.folders = std::move(folders);
    r.foldersSet = true;
}

}  // namespace plat
