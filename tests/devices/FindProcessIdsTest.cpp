// The process lookup by name, on this very test program.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "devices/FindProcessIds.h"

TEST(FindProcessIds, FindsThisProcessByNameWithoutRegardToCase)
{
    // The kernel keeps the first 15 characters of a program's name.
    std::string name = std::string(program_invocation_short_name).substr(0, 15);
    std::vector<uint32_t> ids = {12345};
    FindProcessIds(name, ids);
    EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<uint32_t>(getpid())), ids.end());
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    FindProcessIds(name, ids);
    EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<uint32_t>(getpid())), ids.end());
    FindProcessIds("no-such-program-here", ids);
    EXPECT_TRUE(ids.empty());
}
