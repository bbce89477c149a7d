// The registry of registered window messages. It lives in platform_ui, which the program and
// every library load once, so a name has one id in the whole process.
#include <map>
#include <mutex>
#include <string>

#include "platform/ui/WinUser.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, uint32_t> ids;
    uint32_t next = REGISTERED_MESSAGE_FIRST;
};

// Built on first use and never destroyed: source files register their ids in their static
// initialisers, in an order nobody controls, and may still post them during static destruction.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

uint32_t RegisterWindowMessage(const char* name)
{
    if (!name || !*name)
        return 0;
    std::string key = name;
    for (auto& c : key)
        c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.ids.find(key);
    if (it != r.ids.end())
        return it->second;
    if (r.next > REGISTERED_MESSAGE_LAST)
        return 0;
    uint32_t id = r.next++;
    r.ids.emplace(std::move(key), id);
    return id;
}
