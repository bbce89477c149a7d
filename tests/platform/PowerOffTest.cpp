/*
 * Checks that a power-off request goes to a hook when one is set, and otherwise runs the command
 * variable only when the allow variable is exactly "1". A disallowed request still reports true,
 * and a failing command reports false.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/kernel/PowerOff.h"
#include "tests/support/TempDrive.h"

namespace {

// Clears both variables and the hook when a test ends, even after a failed expectation, so none of
// them carries into a later test.
struct EnvGuard {
    ~EnvGuard()
    {
        unsetenv("VELMORA_ALLOW_POWEROFF");
        unsetenv("VELMORA_POWEROFF_COMMAND");
        plat::SetPowerOffHook(nullptr);
    }
};

TEST(RequestPowerOff, AHookTakesTheRequest)
{
    EnvGuard guard;
    int calls = 0;
    plat::SetPowerOffHook([&] {
        ++calls;
        return false;
    });
    EXPECT_FALSE(plat::RequestPowerOff());
    EXPECT_EQ(calls, 1);
}

TEST(RequestPowerOff, RunsTheCommandOnlyWhereTheInstallationAllowsIt)
{
    EnvGuard guard;
    TempDrive drive;
    const std::string marker = drive.OnC("powered-off");
    setenv("VELMORA_POWEROFF_COMMAND", ("touch '" + marker + "'").c_str(), 1);

    unsetenv("VELMORA_ALLOW_POWEROFF");
    EXPECT_TRUE(plat::RequestPowerOff());
    EXPECT_FALSE(TempDrive::Exists(marker));

    // Any value other than "1" counts as not allowed: with "yes" the request reports true, but the
    // marker file is still not created.
    setenv("VELMORA_ALLOW_POWEROFF", "yes", 1);
    EXPECT_TRUE(plat::RequestPowerOff());
    EXPECT_FALSE(TempDrive::Exists(marker));

    setenv("VELMORA_ALLOW_POWEROFF", "1", 1);
    EXPECT_TRUE(plat::RequestPowerOff());
    EXPECT_TRUE(TempDrive::Exists(marker));

    setenv("VELMORA_POWEROFF_COMMAND", "exit 3", 1);
    EXPECT_FALSE(plat::RequestPowerOff());
}

}  // namespace
