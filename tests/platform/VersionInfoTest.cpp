/*
 * Checks reading of version blocks. GetFileVersionInfoSize gives a block's length,
 * GetFileVersionInfo copies that many bytes into a string, and VerQueryValue looks up a string
 * value in that copy by a backslash path. Both the program's own block and a loaded library's
 * block are found through the path GetModuleFileName returns, and a file with no block reports
 * size zero.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "VersionBlock.h"
#include "platform/kernel/VersionInfo.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinPath.h"
#include "tests/support/TempDrive.h"

namespace {

// The string table all lookups read from; appending a key name to it gives the full query path.
constexpr const char* kPrefix = "\\StringFileInfo\\040904B0\\";

TEST(VersionInfo, TheProgramCarriesItsBlock)
{
    const std::string self = GetModuleFileName();
    const uint32_t size = GetFileVersionInfoSize(self);
    ASSERT_GT(size, 0u);
    std::string block;
    ASSERT_TRUE(GetFileVersionInfo(self, block));
    // The copied block is exactly as long as the size reported for the same file.
    EXPECT_EQ(block.size(), size);
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"ProductName", VELMORA_PRODUCT_NAME},     {"ProductVersion", VELMORA_PRODUCT_VERSION},
        {"FileVersion", VELMORA_FILE_VERSION},     {"CompanyName", VELMORA_COMPANY_NAME},
        {"LegalCopyright", VELMORA_LEGAL_COPYRIGHT}, {"Comments", VELMORA_COMMENTS},
        {"productname", VELMORA_PRODUCT_NAME},
    };
    // The last case spells the key in lower case and still finds the product name, so key lookup
    // ignores case.
    for (const auto& c : cases) {
        std::string value;
        EXPECT_TRUE(VerQueryValue(block, std::string(kPrefix) + c.key, value)) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    std::string value;
    // A key the block does not carry, the same key under another string-table segment, and any key
    // in a string that is not a block all fail.
    EXPECT_FALSE(VerQueryValue(block, std::string(kPrefix) + "PrivateBuild", value));
    EXPECT_FALSE(VerQueryValue(block, "\\StringFileInfo\\040704B0\\ProductName", value));
    EXPECT_FALSE(VerQueryValue("not a block", std::string(kPrefix) + "ProductName", value));
}

TEST(VersionInfo, ALibraryCarriesItsOwnBlockUnderItsPath)
{
    void* library = dlopen(VERSION_PROBE_PATH, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    void* symbol = dlsym(library, "VersionProbeAnswer");
    ASSERT_NE(symbol, nullptr);
    const std::string path = GetModuleFileName(symbol);
    // An address inside the library names the library's file, not the program's, in the
    // drive-letter form that WindowsPath gives its native path.
    EXPECT_EQ(path, plat::WindowsPath(VERSION_PROBE_PATH));
    std::string block, value;
    ASSERT_TRUE(GetFileVersionInfo(path, block));
    EXPECT_TRUE(VerQueryValue(block, std::string(kPrefix) + "ProductVersion", value));
    EXPECT_EQ(value, VELMORA_PRODUCT_VERSION);
    dlclose(library);
}

TEST(VersionInfo, AFileWithoutABlockHasSizeZero)
{
    TempDrive drive;
    // Cleared first so the check below shows the size call set the error itself; the file exists
    // under Z: but carries no block, while the missing file's error is not checked.
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSize("Z:\\bin\\sh"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(GetFileVersionInfoSize("C:\\no\\such\\file.exe"), 0u);
}

}  // namespace
