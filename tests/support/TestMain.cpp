// The test programs' entry point: GoogleTest's, plus the list of groups CTest runs, one process
// each: a whole suite, or each test of a suite marked to run in a process of its own. No test
// waits for a person or for the clock: a modal dialog nobody answers is ended and fails the test
// it came up in, and a timed notice a test does not watch is not waited out.
#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/ui/testing/UiHarness.h"
#include "tests/support/ProcessPerTest.h"
#include "ui/TimedMessage.h"

namespace velmora::test {

namespace {
std::set<std::string>& Marked()
{
    static std::set<std::string> suites;
    return suites;
}
}  // namespace

bool MarkProcessPerTest(const char* suite)
{
    Marked().insert(suite);
    return true;
}

const std::set<std::string>& ProcessPerTestSuites()
{
    return Marked();
}

}  // namespace velmora::test

namespace {

void ListGroups()
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        const std::string name = suite.name();
        // A parameterised suite is named "Prefix/Suite": it is marked by its own name.
        const std::string base = name.substr(name.rfind('/') + 1);
        if (velmora::test::ProcessPerTestSuites().count(base)) {
            for (int t = 0; t < suite.total_test_count(); ++t)
                std::printf("%s.%s\n", name.c_str(), suite.GetTestInfo(t)->name());
        } else {
            std::printf("%s.*\n", name.c_str());
        }
    }
}

// Each test starts with notices that are not waited out, whatever the test before left.
class NoticesNotWaited : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        SetTimedMessageWait([](uint32_t) {});
    }
};

// Whether the platform finds no screen: neither a desktop nor the framebuffer, as it looks.
bool NoScreen()
{
    return !std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
           access("/dev/fb0", W_OK) != 0;
}

}  // namespace

// The leak check's suppressions (tests/lsan.supp): what the system's libraries under Qt keep for
// the life of the process is not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return
#include "LsanSuppressions.inc"
        ;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--velmora_list_groups") == 0) {
            ListGroups();
            return 0;
        }
    plat::testing::OnUnansweredModal([](const std::string& report) { ADD_FAILURE() << report; });
    testing::UnitTest::GetInstance()->listeners().Append(new NoticesNotWaited);
    // Looked at first: the window tests' harness sets the offscreen platform as it starts.
    const bool noScreen = NoScreen();
    const int result = RUN_ALL_TESTS();
    // A test that starts the program's own screen (the program's entry, in a child) finds none in
    // a run by hand without the tests' environment, and fails with no more than the child's exit
    // status: the run says once, under its summary, what the tests need.
    if (result != 0 && noScreen) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "%s: no screen: QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY are not set, and a test that "
                     "starts the program's screen fails without one: run the tests with QT_QPA_PLATFORM=offscreen, "
                     "as CTest does, or on a display\n",
                     program_invocation_short_name);
    }
    return result;
}
