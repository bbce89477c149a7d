/*
 * Holds one process-wide prompt handler behind a mutex. AskUser copies it under the lock and calls
 * the copy unlocked, so a long prompt never holds the lock.
 */
#include "platform/kernel/UserPrompt.h"

#include <mutex>

namespace plat {

namespace {

std::mutex g_lock;
PromptHandler& Handler()
{
    static auto* handler = new PromptHandler;
    return *handler;
}

}  // namespace

void SetPromptHandler(PromptHandler handler)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Handler() = std::move(handler);
}

int AskUser(const std::string& text, const std::string& caption, uint32_t type)
{
    PromptHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        handler = Handler();
    }
    if (handler)
        return handler(text, caption, type);
    // Only the low four bits name the buttons, so icon flags do not change this default.
    return (type & 0xF) == kPromptYesNoCancel ? kAnswerCancel : kAnswerNo;
}

}  // namespace plat
