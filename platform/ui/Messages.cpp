// Posting, sending, taking and dispatching messages; window timers; accelerator tables.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/Resources.h"
#include "platform/ui/ThreadQueue.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

// Per thread, the time of the message GetMessage last returned or PeekMessage last found.
// PeekMessage sets it even when it leaves the message queued. GetMessageTime reads it.
thread_local uint32_t t_lastMessageTime = 0;

// An HACCEL is a pointer to one of these, cast to the handle type.
struct AccelTable {
    std::vector<ACCEL> entries;
    bool loaded = false;  // a resource table: never destroyed
};

// resources holds the entries registered by id. loaded holds at most one table built from them per
// id. created holds the tables made by CreateAcceleratorTable until DestroyAcceleratorTable erases
// them. One mutex guards all three.
struct AccelRegistry {
    std::mutex mutex;
    std::map<unsigned, std::vector<ACCEL>> resources;
    std::map<unsigned, std::unique_ptr<AccelTable>> loaded;
    std::vector<std::unique_ptr<AccelTable>> created;
};

AccelRegistry& Accels()
{
    // Allocated on first use and never freed, so registrars in any module's static initialisers
    // find it built.
    static auto* r = new AccelRegistry;
    return *r;
}

}  // namespace

void RegisterAcceleratorTable(unsigned id, std::vector<ACCEL> entries)
{
    AccelRegistry& r = Accels();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.resources[id] = std::move(entries);
    // Dropping the built table makes the next LoadAccelerators copy the new entries.
    r.loaded.erase(id);
}

}  // namespace plat

using namespace plat;

bool PostMessage(HWND hwnd, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    // A null window posts to the calling thread's own queue, as a thread message.
    if (!hwnd)
        return ThreadQueue::Current()->Post(m);
    auto q = QueueOf(hwnd);
    return q && q->Post(m);  // a destroyed window: nothing happens
}

LRESULT SendMessage(HWND hwnd, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    auto q = QueueOf(hwnd);
    // A window with no queue returns 0 without calling anything.
    if (!q)
        return 0;
    // On the owner thread the window procedure is called directly. Any other thread goes through
    // the owner queue's SendAndWait.
    if (q->IsOwnerThread())
        return CallWindow(hwnd, msg, wParam, lParam);
    return q->SendAndWait(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    ThreadQueue::Current()->Quit(exitCode);
}

int GetMessage(MSG* msg, HWND, uint32_t, uint32_t)
{
    // The window and range filters are ignored. This call waits (second argument) and removes
    // (third argument). It returns 0 only for WM_QUIT, so a caller's loop ends there.
    ThreadQueue::Current()->Get(msg, true, true);
    t_lastMessageTime = msg->time;
    return msg->message == WM_QUIT ? 0 : 1;
}

bool PeekMessage(MSG* msg, HWND, uint32_t, uint32_t, uint32_t removeMsg)
{
    // Never waits. It removes only when PM_REMOVE is set.
    bool got = ThreadQueue::Current()->Get(msg, false, (removeMsg & PM_REMOVE) != 0);
    if (got)
        t_lastMessageTime = msg->time;
    return got;
}

bool WaitMessage()
{
    MSG m;
    // Waits but does not remove, so the message is still there for the next GetMessage or
    // PeekMessage.
    ThreadQueue::Current()->Get(&m, true, false);
    return true;
}

namespace plat {
bool WaitForMessage(uint32_t timeoutMs)
{
    MSG m;
    ThreadQueue* q = ThreadQueue::Current().get();
    if (q->Get(&m, false, false))
        return true;
    // Waits once, at most the timeout, then checks again. The clamp to 2^30 keeps the int cast
    // positive: 0xFFFFFFFF becomes 1073741824 ms.
    q->WaitAtMost(static_cast<int>(std::min<uint32_t>(timeoutMs, 1u << 30)));
    return q->Get(&m, false, false);
}
}  // namespace plat

uint32_t GetMessageTime()
{
    return t_lastMessageTime;
}

bool TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return false;
    uint32_t vk = static_cast<uint32_t>(msg->wParam);
    char ch = 0;
    // Letters always come out lower case because Shift is not consulted. For example, 'A' (0x41)
    // gives 'a'. Keys outside this list make no character.
    if ((vk >= '0' && vk <= '9') || vk == VK_SPACE)
        ch = static_cast<char>(vk);
    else if (vk >= 'A' && vk <= 'Z')
        ch = static_cast<char>(vk - 'A' + 'a');
    else if (vk == VK_RETURN)
        ch = '\r';
    else if (vk == VK_BACK)
        ch = '\b';
    else if (vk == VK_ESCAPE)
        ch = 27;
    else if (vk == VK_TAB)
        ch = '\t';
    else if (vk == VK_DECIMAL || vk == VK_OEM_PERIOD)
        ch = '.';
    else if (vk == VK_OEM_MINUS)
        ch = '-';
    if (!ch)
        return false;
    // The copy keeps the key down's window, time and lParam. Only the message and character
    // change. It goes to the calling thread's queue through PostFront.
    MSG c = *msg;
    c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.wParam = static_cast<unsigned char>(ch);
    ThreadQueue::Current()->PostFront(c);
    return true;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    // WM_PAINT paints the window at once instead of calling its procedure. A window not found by
    // FindLocal gets nothing.
    if (msg->message == WM_PAINT) {
        Window* w = FindLocal(msg->hwnd);
        if (!w)
            return 0;
        PaintNow(w, false);
        return 0;
    }
    return CallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

uintptr_t SetTimer(HWND hwnd, uintptr_t id, uint32_t elapseMs)
{
    // Timers work only for windows FindLocal finds. Otherwise SetTimer returns 0 and KillTimer
    // returns false.
    Window* w = FindLocal(hwnd);
    if (!w)
        return 0;
    return w->queue->SetTimer(hwnd, id, elapseMs);
}

bool KillTimer(HWND hwnd, uintptr_t id)
{
    Window* w = FindLocal(hwnd);
    return w && w->queue->KillTimer(hwnd, id);
}

HACCEL LoadAccelerators(unsigned resourceId)
{
    AccelRegistry& r = Accels();
    std::lock_guard<std::mutex> lock(r.mutex);
    // operator[] inserts an empty slot. It is erased again when no resource has the id, so loaded
    // holds only built tables. Repeated loads of one id return the same handle.
    auto& slot = r.loaded[resourceId];
    if (!slot) {
        auto it = r.resources.find(resourceId);
        if (it == r.resources.end()) {
            r.loaded.erase(resourceId);
            return nullptr;
        }
        slot = std::make_unique<AccelTable>();
        slot->entries = it->second;
        slot->loaded = true;
    }
    return reinterpret_cast<HACCEL>(slot.get());
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    auto t = std::make_unique<AccelTable>();
    t->entries.assign(entries, entries + count);
    AccelRegistry& r = Accels();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.created.push_back(std::move(t));
    return reinterpret_cast<HACCEL>(r.created.back().get());
}

bool DestroyAcceleratorTable(HACCEL table)
{
    AccelRegistry& r = Accels();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Only tables from CreateAcceleratorTable can be destroyed. A loaded table's handle returns
    // false.
    auto it = std::find_if(r.created.begin(), r.created.end(),
                           [table](const auto& t) { return reinterpret_cast<HACCEL>(t.get()) == table; });
    if (it == r.created.end())
        return false;
    r.created.erase(it);
    return true;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg)
{
    if (!hwnd || !table || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return 0;
    uint16_t cmd = 0;
    {
        AccelRegistry& r = Accels();
        std::lock_guard<std::mutex> lock(r.mutex);
        // The handle must be one of the registry's live tables before it is dereferenced. An
        // unknown handle returns 0 without being read.
        bool known = std::any_of(r.created.begin(), r.created.end(),
                                 [table](const auto& t) { return reinterpret_cast<HACCEL>(t.get()) == table; }) ||
                     std::any_of(r.loaded.begin(), r.loaded.end(),
                                 [table](const auto& t) { return reinterpret_cast<HACCEL>(t.second.get()) == table; });
        if (!known)
            return 0;
        // The keypad has no modifier keys: rows that need Shift, Ctrl or Alt never match.
        for (const ACCEL& a : reinterpret_cast<AccelTable*>(table)->entries) {
            // Only virtual-key rows with no modifier flags match. The first matching row wins.
            if ((a.fVirt & FVIRTKEY) && !(a.fVirt & (FSHIFT | FCONTROL | FALT)) && a.key == msg->wParam) {
                cmd = a.cmd;
                break;
            }
        }
    }
    // A command of 0 counts as no match, so a row with command 0 never fires.
    if (!cmd)
        return 0;
    // Sent after the lock is released. The high word 1 of wParam marks the command as coming from
    // an accelerator.
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
    return 1;
}
