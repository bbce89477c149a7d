#pragma once
// The debugger output of the platform: diagnostic text goes to the standard error stream, or to
// a hook that a test installs to see it.
#include <functional>
#include <string>

void OutputDebugString(const std::string& text);

namespace plat {
void SetDebugOutputHook(std::function<void(const std::string&)> hook);
}
