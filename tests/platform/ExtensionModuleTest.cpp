/*
 * Tests that registering an extension module makes its picture folder searchable only while a
 * CDynLinkLibrary for it is linked. A picture is copied into a temporary resource folder, and the
 * environment variable points there while AfxInitExtensionModule records the library's path and
 * picture folder. Bitmap loading fails before linking and succeeds after. AfxTermExtensionModule
 * removes the folder from the search again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/ExtensionModule.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempDrive.h"

namespace {

bool Searched(const std::string& folder)
{
    // Returns true when the folder is among those searched for pictures.
    const auto folders = plat::PictureFolders();
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

TEST(ExtensionModule, ALibrarysPicturesAreFoundWhileItIsLinked)
{
    ASSERT_TRUE(plat::testing::StartUi());
    TempDrive drive;
    const std::string resources = drive.OnC("resources");
    const std::string folder = resources + "/pictures/probe";
    std::filesystem::create_directories(folder);
    // The picture is stored as 9633.png so that LoadBitmap(9633) can only find it in this folder.
    std::filesystem::copy_file(SourceDir() / "tests/platform/pictures/633.png", folder + "/9633.png");
    setenv("VELMORA_RESOURCE_DIR", resources.c_str(), 1);

    AFX_EXTENSION_MODULE module;
    // Any address inside a library names it: here the window layer's own.
    const bool initialised = AfxInitExtensionModule(module, reinterpret_cast<const void*>(&plat::PictureFolders), "probe");
    // The variable is cleared before the assertion so that a failed initialisation does not leave
    // it set for later tests. The folder has already been taken from it at this point.
    unsetenv("VELMORA_RESOURCE_DIR");
    ASSERT_TRUE(initialised);
    EXPECT_EQ(std::filesystem::path(module.modulePath).filename(), "libplatform_ui.so");
    EXPECT_EQ(module.pictureFolder, folder);

    CBitmap before;
    // Initialisation alone does not add the folder to the search.
    EXPECT_FALSE(before.LoadBitmap(9633));
    module.link = std::make_unique<CDynLinkLibrary>(module);
    EXPECT_TRUE(Searched(folder));
    CBitmap linked;
    EXPECT_TRUE(linked.LoadBitmap(9633));
    AfxTermExtensionModule(module);
    EXPECT_FALSE(Searched(folder));
    EXPECT_FALSE(module.bInitialized);

    AFX_EXTENSION_MODULE nowhere;
    // With no address there is no library to name, so initialisation fails.
    EXPECT_FALSE(AfxInitExtensionModule(nowhere, nullptr, "nowhere"));
}

}  // namespace
