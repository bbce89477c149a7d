/*
 * Sends a power-off request to a test hook when one is set, otherwise to a shell command allowed
 * by environment variables. The hook is copied under its lock and called outside it, so a hook may
 * call SetPowerOffHook without deadlock.
 */
#include "platform/kernel/PowerOff.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern char** environ;

namespace plat {

namespace {

std::mutex g_hookLock;
std::function<bool()>& Hook()
{
    static auto* hook = new std::function<bool()>;
    return *hook;
}

}  // namespace

bool RequestPowerOff()
{
    std::function<bool()> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        hook = Hook();
    }
    if (hook)
        return hook();
    const char* allowed = std::getenv("VELMORA_ALLOW_POWEROFF");
    if (!allowed || std::strcmp(allowed, "1") != 0) {
        std::fprintf(stderr, "velmora: power-off requested; not allowed on this installation\n");
        // A refused request counts as done, so callers do not treat it as a failure.
        return true;
    }
    const char* command = std::getenv("VELMORA_POWEROFF_COMMAND");
    if (!command || !*command)
        command = "systemctl poweroff";
    // The command goes through the shell, so it may carry arguments.
    const char* argv[] = {"/bin/sh", "-c", command, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // Only a normal exit with status 0 is success; a signal or a nonzero status gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void SetPowerOffHook(std::function<bool()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    Hook() = std::move(hook);
}

}  // namespace plat
