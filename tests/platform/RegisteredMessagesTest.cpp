/*
 * Checks that RegisterWindowMessage gives one id per name, whether it is called from static
 * initialisers, from this test or from two other modules. It also checks that distinct names get
 * distinct ids in the registered range, and that empty or null names get 0.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ui/WinUser.h"

extern "C" uint32_t MessageModuleA_LogIdAtLoad();
extern "C" uint32_t MessageModuleA_Register(const char* name);
extern "C" uint32_t MessageModuleB_LogIdAtLoad();
extern "C" uint32_t MessageModuleB_OwnIdAtLoad();

namespace {

const char* const kLog = "ID_LOG-{BB1F66F5-14E3-4af6-B319-EF97307727D3}";
// Registered while this program's own statics are built, before main and before any window.
const uint32_t s_logAtStaticInit = RegisterWindowMessage(kLog);

TEST(RegisteredMessages, OneNameHasOneIdInEveryModuleAndFromStaticInitialisers)
{
    uint32_t now = RegisterWindowMessage(kLog);
    EXPECT_GE(now, REGISTERED_MESSAGE_FIRST);
    EXPECT_LE(now, REGISTERED_MESSAGE_LAST);
    EXPECT_EQ(s_logAtStaticInit, now);
    EXPECT_EQ(MessageModuleA_LogIdAtLoad(), now);
    EXPECT_EQ(MessageModuleB_LogIdAtLoad(), now) << "letter case does not matter";
    // A name that module B registers at load gets the same id when module A registers it later.
    EXPECT_EQ(MessageModuleA_Register("MessageModuleB-only"), MessageModuleB_OwnIdAtLoad());
    EXPECT_NE(MessageModuleB_OwnIdAtLoad(), now);
}

TEST(RegisteredMessages, DifferentNamesGetDifferentIdsAndEmptyNamesNone)
{
    std::set<uint32_t> ids;
    // Fifty different names must give fifty different ids in the set.
    for (int i = 0; i < 50; ++i)
        ids.insert(RegisterWindowMessage(("test message " + std::to_string(i)).c_str()));
    EXPECT_EQ(ids.size(), 50u);
    EXPECT_GE(*ids.begin(), REGISTERED_MESSAGE_FIRST);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

}  // namespace
