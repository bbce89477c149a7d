/*
 * Checks how bitmaps load from picture folders. They can be found by name, ignoring case, or by
 * numeric id, and keep the file's own size. Transparent pixels read as black, and unknown names or
 * ids fail. SetUp lists a nonexistent folder before the source tree's test pictures, so loading
 * must get past a folder that does not exist. Probe selects a bitmap into a memory DC for GetPixel
 * and puts the old one back when it is destroyed. Further tests check that each load is its own
 * copy, that loading works on another thread, and how DefaultPictureFolder is found.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/ui/CDC.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/SourceDir.h"

namespace {

class Pictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        plat::SetPictureFoldersForTests({"/nonexistent", (SourceDir() / "tests/platform/pictures").string()});
    }
};

// The colours of a picture, read through a memory context.
struct Probe {
    CDC dc;
    CBitmap* old;
    explicit Probe(CBitmap& b)
    {
        dc.CreateCompatibleDC(nullptr);
        old = dc.SelectObject(&b);
    }
    // Putting the old bitmap back before dc is destroyed leaves the picture unselected for its
    // CBitmap owner.
    ~Probe() { dc.SelectObject(old); }
};

TEST_F(Pictures, LoadByNameOrIdAtTheirOwnSize)
{
    struct Case {
        const char* name;
        unsigned id;
        int w, h;
        POINT probe;
        COLORREF colour;
    };
    const Case cases[] = {
        {"EXITU", 0, 4, 3, {0, 0}, RGB(255, 0, 0)},
        {"exitu", 0, 4, 3, {3, 2}, RGB(0, 0, 255)},  // names compare as on Windows
        {nullptr, 633, 2, 2, {1, 1}, RGB(0, 255, 0)},
        {nullptr, 633, 2, 2, {0, 0}, RGB(0, 0, 0)},  // what is transparent in the file is black
    };
    for (const Case& c : cases) {
        CBitmap b;
        // A name and an id go through different LoadBitmap overloads; c.name is null for the id
        // cases.
        ASSERT_TRUE(c.name ? b.LoadBitmap(c.name) : b.LoadBitmap(c.id));
        BITMAP bm;
        // GetBitmap returns the bytes it filled in, the whole BITMAP when it succeeds.
        ASSERT_EQ(b.GetBitmap(&bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, c.w);
        EXPECT_EQ(bm.bmHeight, c.h);
        Probe p(b);
        EXPECT_EQ(p.dc.GetPixel(c.probe.x, c.probe.y), c.colour);
    }
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap("NOSUCHPICTURE"));
    // The u suffix selects the id overload.
    EXPECT_FALSE(missing.LoadBitmap(999u));
}

TEST_F(Pictures, DrawingIntoOneLoadedCopyLeavesTheOthersAlone)
{
    CBitmap a, b;
    ASSERT_TRUE(a.LoadBitmap("EXITU"));
    ASSERT_TRUE(b.LoadBitmap("EXITU"));
    {
        Probe p(a);
        p.dc.SetPixel(0, 0, RGB(1, 2, 3));
    }
    Probe q(b);
    // b still has its red pixel, so a and b do not share pixels.
    EXPECT_EQ(q.dc.GetPixel(0, 0), RGB(255, 0, 0));
}

TEST_F(Pictures, LoadedOnADrawingThreadAndCopiedOut)
{
    // Written on the drawer thread and read only after join, which orders the two accesses.
    bool ok = false;
    std::thread drawer([&] {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap canvas;
        canvas.CreateBitmap(20, 20);
        CBitmap* old = dc.SelectObject(&canvas);
        CBitmap pic;
        CDC picDc;
        picDc.CreateCompatibleDC(&dc);
        if (pic.LoadBitmap("EXITU")) {
            CBitmap* oldPic = picDc.SelectObject(&pic);
            // Copies the 4 by 3 picture to (10,10), so its corners land at (10,10) and (13,12),
            // where the red and blue probes look.
            dc.BitBlt(10, 10, 4, 3, &picDc, 0, 0, SRCCOPY);
            picDc.SelectObject(oldPic);
            ok = dc.GetPixel(10, 10) == RGB(255, 0, 0) && dc.GetPixel(13, 12) == RGB(0, 0, 255);
        }
        // Puts the canvas back out of the context before both are destroyed.
        dc.SelectObject(old);
    });
    drawer.join();
    EXPECT_TRUE(ok);
}

TEST_F(Pictures, TheProgramsFolderComesFromTheEnvironmentOrBesideTheProgram)
{
    setenv("VELMORA_RESOURCE_DIR", "/opt/velmora", 1);
    EXPECT_EQ(plat::DefaultPictureFolder(), "/opt/velmora/pictures");
    unsetenv("VELMORA_RESOURCE_DIR");
    std::string found = plat::DefaultPictureFolder();
    // 19 is the length of "/resources/pictures", so only the tail of the found path is compared.
    EXPECT_EQ(found.substr(found.size() - 19), "/resources/pictures") << found;
    // The build tree's, found by looking up from the test program past folders without one.
    EXPECT_TRUE(std::filesystem::is_directory(found)) << found;
}

}  // namespace
