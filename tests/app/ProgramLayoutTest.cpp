// The program as scripts/layout lays it out in "C:\Corvane\Velmora\" (scripts/run does so before
// it starts it) stands alone: every library of its own that it loads is the one beside it,
// never a build tree's, and it starts from there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

// What a command wrote (standard output and error) and its exit status.
struct Output {
    std::string text;
    int status = -1;
};

Output RunCommand(const std::string& command)
{
    Output out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.text.append(buffer, n);
    out.status = pclose(pipe);
    return out;
}

class ProgramLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = std::filesystem::temp_directory_path().string() + "/velmora-layout-XXXXXX";
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        folder = base + "/C/Corvane/Velmora";
        const std::string build = std::filesystem::path(VELMORA_PROGRAM_PATH).parent_path().string();
        const Output laid = RunCommand("'" + std::string(VELMORA_TEST_SOURCE_DIR) + "/scripts/layout' '" + build +
                                       "' '" + folder + "'");
        ASSERT_EQ(laid.status, 0) << laid.text;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }

    // The test's temporary folder, and the program's folder in it.
    std::string base;
    std::string folder;
};

TEST_F(ProgramLayout, TheProgramLoadsItsOwnLibrariesFromBesideItself)
{
    // The loader's view of the laid-out program: where each library comes from.
    const Output ldd = RunCommand("ldd '" + folder + "/velmora'");
    ASSERT_EQ(ldd.status, 0) << ldd.text;
    EXPECT_EQ(ldd.text.find("not found"), std::string::npos) << ldd.text;
    std::map<std::string, std::string> ours;
    size_t at = 0;
    while (at < ldd.text.size()) {
        const size_t end = ldd.text.find('\n', at);
        const std::string line = ldd.text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? ldd.text.size() : end + 1;
        const size_t arrow = line.find(" => ");
        if (arrow == std::string::npos)
            continue;
        const size_t nameStart = line.find_first_not_of(" \t");
        const std::string name = line.substr(nameStart, arrow - nameStart);
        if (name.rfind("libcv_util1", 0) != 0 && name.rfind("libplatform_", 0) != 0)
            continue;
        const std::string rest = line.substr(arrow + 4);
        ours[name] = rest.substr(0, rest.find(" ("));
    }
    const std::map<std::string, std::string> expected = {
        {"libcv_util1.so", folder + "/libcv_util1.so"},
        {"libplatform_kernel.so", folder + "/libplatform_kernel.so"},
        {"libplatform_ui.so", folder + "/libplatform_ui.so"},
    };
    EXPECT_EQ(ours, expected) << ldd.text;
    EXPECT_TRUE(std::filesystem::exists(folder + "/ENGLISH.MSG"));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/resources/pictures"));
}

// Started from there with no screen at all, it gets as far as saying so: everything it loads
// was found.
TEST_F(ProgramLayout, TheLaidOutProgramStartsFromItsFolder)
{
    if (access("/dev/fb0", W_OK) == 0)
        GTEST_SKIP() << "this machine has a framebuffer: the program would start on it";
    // Its runtime folder is the test's: without one it would make its own in /tmp and leave it.
    const std::string runtime = base + "/runtime";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    const Output run = RunCommand("cd / && env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR='" + runtime +
                                  "' ASAN_OPTIONS=detect_leaks=0 '" + folder + "/velmora'");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.text;
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.text;
    EXPECT_NE(run.text.find("velmora: no screen: "), std::string::npos) << run.text;
}

}  // namespace
