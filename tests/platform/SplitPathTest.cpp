/*
 * Checks that a path splits into drive, folder, name and extension as the runtime splits it: the
 * folder ends at the last slash of either kind, the extension starts at the last dot after that,
 * and a dot inside a folder name does not count.
 */
#include <gtest/gtest.h>

#include "platform/kernel/SplitPath.h"

namespace {

TEST(SplitPath, GivesDriveFolderNameAndExtensionAsTheRuntimeDoes)
{
    const struct {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    } cases[] = {
        {"C:\\Corvane\\Data\\12.job", "C:", "\\Corvane\\Data\\", "12", ".job"},
        {"C:\\Corvane\\Data\\", "C:", "\\Corvane\\Data\\", "", ""},
        {"C:\\Corvane\\Data", "C:", "\\Corvane\\", "Data", ""},
        {"data.job", "", "", "data", ".job"},
        {"archive.tar.gz", "", "", "archive.tar", ".gz"},
        {"*.job", "", "", "*", ".job"},
        {"*.*", "", "", "*", ".*"},
        {"name.", "", "", "name", "."},
        {".job", "", "", "", ".job"},
        {"C:", "C:", "", "", ""},
        {"C:a.txt", "C:", "", "a", ".txt"},
        {"\\old.dir\\readme", "", "\\old.dir\\", "readme", ""},
        {"c:/x/y.z", "c:", "/x/", "y", ".z"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const plat::PathParts p = plat::SplitPath(c.path);
        EXPECT_EQ(p.drive, c.drive) << c.path;
        EXPECT_EQ(p.dir, c.dir) << c.path;
        EXPECT_EQ(p.fname, c.fname) << c.path;
        EXPECT_EQ(p.ext, c.ext) << c.path;
        // Joining the four parts must give back the input, so no character is dropped or counted
        // twice, even for the empty path.
        EXPECT_EQ(p.drive + p.dir + p.fname + p.ext, c.path);
    }
}

}  // namespace
