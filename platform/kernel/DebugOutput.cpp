/*
 * Sends diagnostic text to the installed hook or, when none is set, to standard error. One lock
 * covers both writing and swapping the hook, so the hook must not call back into either function.
 */
#include "platform/kernel/DebugOutput.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_lock;
std::function<void(const std::string&)>& Hook()
{
    // The hook is allocated once and never freed, so calls made during static destruction still
    // find it.
    static auto* hook = new std::function<void(const std::string&)>;
    return *hook;
}

}  // namespace

void OutputDebugString(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (Hook()) {
        Hook()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

namespace plat {

void SetDebugOutputHook(std::function<void(const std::string&)> hook)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Hook() = std::move(hook);
}

}  // namespace plat
