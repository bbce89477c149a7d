#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "cv_util1/CProcMutx.h"
#include "tests/support/TempDrive.h"

namespace {

// The answer of IsOnlyProcess for `name` in a fresh second process.
int OtherProcessSees(const std::string& name)
{
    const pid_t child = fork();
    if (child == 0) {
        CProcMutx check;
        _exit(check.IsOnlyProcess(name.c_str()) == 1 ? 11 : 10);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) - 10;
}

TEST(CProcMutx, ASecondProcessSeesTheNameTakenWhileTheFirstHoldsIt)
{
    TempDrive drive;
    const std::string name = "VelmoraOnlyProcessCheck";
    EXPECT_EQ(OtherProcessSees(name), 1);  // nobody holds it yet

    CProcMutx first;
    EXPECT_EQ(first.IsOnlyProcess(name.c_str()), 1);
    EXPECT_EQ(OtherProcessSees(name), 0);
    // A second check in the same process finds the name taken too.
    CProcMutx again;
    EXPECT_EQ(again.IsOnlyProcess(name.c_str()), 0);
    EXPECT_EQ(OtherProcessSees(name + "2"), 1);  // other names stay free
}

TEST(CProcMutx, TheNameStaysTakenAfterTheObjectIsGone)
{
    TempDrive drive;
    const std::string name = "VelmoraHeldForTheProcess";
    {
        CProcMutx scoped;
        ASSERT_EQ(scoped.IsOnlyProcess(name.c_str()), 1);
        CProcMutx copy(scoped);
        CProcMutx assigned;
        assigned = scoped;
    }
    EXPECT_EQ(OtherProcessSees(name), 0);
}

TEST(CProcMutx, TheNameIsFreedWhenTheHoldingProcessDies)
{
    TempDrive drive;
    const std::string name = "VelmoraHolderThatCrashes";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        CProcMutx held;
        const char answer = held.IsOnlyProcess(name.c_str()) == 1 ? 'Y' : 'N';
        if (write(ready[1], &answer, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    // Killed without a chance to clean up, also when an assertion below ends the test early.
    struct Killer {
        pid_t pid;
        void Kill()
        {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                pid = 0;
            }
        }
        ~Killer() { Kill(); }
    } killer{holder};
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    EXPECT_EQ(answer, 'Y');
    EXPECT_EQ(OtherProcessSees(name), 0);

    killer.Kill();
    EXPECT_EQ(OtherProcessSees(name), 1);
}

}  // namespace
