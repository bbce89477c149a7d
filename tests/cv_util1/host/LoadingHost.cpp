// A program that does not link the utility library but loads it, as a host application loads
// an extension library: before the load it finds none of the library's dialog templates and
// pictures, after it finds them all. Prints what is wrong; the exit status is the count.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"

namespace {

int g_failures = 0;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "loading host: %s\n", what.c_str());
    ++g_failures;
}

const struct {
    unsigned id;
    const char* caption;
} kTemplates[] = {{134, "Enter String"}, {145, "Touch File Dialog"}, {151, "New Directory"}, {231, "Edit Value"}};

const struct {
    unsigned id;
    int width;
    int height;
} kPictures[] = {{535, 40, 36}, {536, 40, 36}, {537, 40, 36}, {538, 40, 36}, {539, 40, 36}, {540, 40, 36},
                 {542, 64, 48}, {543, 64, 48}, {546, 64, 48}, {547, 64, 48}, {548, 64, 48}, {549, 64, 48}};

}  // namespace

int main()
{
    if (!plat::testing::StartUi()) {
        Fail("no screen");
        return g_failures;
    }
    for (const auto& t : kTemplates)
        if (plat::FindDialogTemplate(t.id))
            Fail("template " + std::to_string(t.id) + " is there before the library is loaded");
    for (const auto& p : kPictures) {
        CBitmap bitmap;
        if (bitmap.LoadBitmap(p.id))
            Fail("picture " + std::to_string(p.id) + " is there before the library is loaded");
    }

    void* library = dlopen(CV_UTIL1_PATH, RTLD_NOW);
    if (!library) {
        Fail(std::string("cannot load the library: ") + dlerror());
        return g_failures;
    }
    for (const auto& t : kTemplates) {
        const plat::DialogTemplate* found = plat::FindDialogTemplate(t.id);
        if (!found)
            Fail("template " + std::to_string(t.id) + " is not found");
        else if (found->caption != t.caption)
            Fail("template " + std::to_string(t.id) + " has the caption \"" + found->caption + "\"");
    }
    for (const auto& p : kPictures) {
        CBitmap bitmap;
        BITMAP bm{};
        if (!bitmap.LoadBitmap(p.id) || !bitmap.GetBitmap(&bm))
            Fail("picture " + std::to_string(p.id) + " is not found");
        else if (bm.bmWidth != p.width || bm.bmHeight != p.height)
            Fail("picture " + std::to_string(p.id) + " is " + std::to_string(bm.bmWidth) + " x " +
                 std::to_string(bm.bmHeight));
    }
    return g_failures;
}
