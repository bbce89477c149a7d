/*
 * Tests an off-screen drawing buffer tied to a window. InitInstance creates a memory device
 * context and a bitmap the size of the window's client area. Callers draw into m_hMemDC, and
 * BitBlt copies the buffer onto the window, optionally shifted, with the uncovered margins filled
 * white. Each test opens a 100 x 50 popup in SetUp and paints it black so that unpainted pixels
 * stand out, then reads pixels back through the window's DC. The tests also cover the m_iReady
 * flag across set-up, resize and teardown, failure on a null or empty window, and copies that
 * share one context until the last Destructor call.
 */
#include <gtest/gtest.h>

#include "cv_util1/COffScrn.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/testing/UiHarness.h"

namespace {

// Exact COLORREF values, so that pixels read back with GetPixel can be compared with EXPECT_EQ.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class OffScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test body from running when the UI or the window cannot be
        // started.
        ASSERT_TRUE(plat::testing::StartUi());
        // A WS_POPUP window without a border style has no frame, so its client area is the full
        // 100 x 50 that the tests compare m_rcClient with.
        ASSERT_TRUE(window.CreateEx(0, nullptr, "map", WS_POPUP | WS_VISIBLE, 20, 30, kWidth, kHeight, nullptr, 0));
    }
    // The window is destroyed after every test, so a MoveWindow in one test does not carry into
    // the next.
    void TearDown() override { window.DestroyWindow(); }

    // The client area painted black, so that every pixel the buffer or a margin covers shows.
    void PaintWindowBlack()
    {
        // Every GetDC is paired with a ReleaseDC, and every brush with a DeleteObject, in these
        // helpers.
        HDC dc = GetDC(window.m_hWnd);
        const RECT all{0, 0, kWidth, kHeight};
        HBRUSH black = CreateSolidBrush(kBlack);
        FillRect(dc, &all, black);
        DeleteObject(black);
        ReleaseDC(window.m_hWnd, dc);
    }

    // The buffer red with a blue 5 x 5 block at its top left corner.
    static void DrawMap(COffScrn& buffer)
    {
        HBRUSH red = CreateSolidBrush(kRed);
        HBRUSH blue = CreateSolidBrush(kBlue);
        const RECT all{0, 0, kWidth, kHeight};
        const RECT corner{0, 0, 5, 5};
        // Draws straight through the buffer's memory context, so the buffer must be set up first
        // or m_hMemDC is null.
        FillRect(buffer.m_hMemDC, &all, red);
        FillRect(buffer.m_hMemDC, &corner, blue);
        DeleteObject(red);
        DeleteObject(blue);
    }

    // Each read takes and releases its own DC, so no DC stays open between reads, even across the
    // thousands of reads in the shifted-copy test.
    COLORREF WindowPixel(int x, int y)
    {
        HDC dc = GetDC(window.m_hWnd);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window.m_hWnd, dc);
        return c;
    }

    static constexpr int kWidth = 100;
    static constexpr int kHeight = 50;
    CWnd window;
};

TEST_F(OffScreen, SetUpMakesABitmapTheSizeOfTheClientArea)
{
    COffScrn buffer;
    EXPECT_EQ(buffer.m_iReady, 0);
    // A return of 1 means the buffer was set up by this call.
    ASSERT_EQ(buffer.InitInstance(window.m_hWnd), 1);
    EXPECT_EQ(buffer.m_iReady, 1);
    EXPECT_EQ(buffer.m_rcClient.right, kWidth);
    EXPECT_EQ(buffer.m_rcClient.bottom, kHeight);
    ASSERT_NE(buffer.m_hMemDC, nullptr);
    ASSERT_NE(buffer.m_hBitmap, nullptr);
    // The bitmap must be the object selected into the memory context, or the FillRect calls on
    // m_hMemDC would not reach it.
    EXPECT_EQ(GetCurrentObject(buffer.m_hMemDC, OBJ_BITMAP), buffer.m_hBitmap);
    // A second set-up on a ready buffer returns 0 rather than 1.
    EXPECT_EQ(buffer.InitInstance(window.m_hWnd), 0);  // already set up

    DrawMap(buffer);
    PaintWindowBlack();
    buffer.BitBlt(window.m_hWnd);
    // Pixel (0, 0) lies in the blue 5 x 5 block, and (5, 5) is the first diagonal pixel outside
    // it.
    EXPECT_EQ(WindowPixel(0, 0), kBlue);
    EXPECT_EQ(WindowPixel(5, 5), kRed);
    EXPECT_EQ(WindowPixel(kWidth - 1, kHeight - 1), kRed);
}

TEST_F(OffScreen, ShiftedCopyPaintsTheUncoveredStripsWhite)
{
    struct Case {
        int32_t dx, dy;
    };
    // Shifts of both signs on each axis, no shift at all, and shifts along one axis only.
    const Case cases[] = {{10, -5}, {-10, 5}, {0, 0}, {-20, -7}, {3, 4}, {0, 12}, {-15, 0}};
    COffScrn buffer;
    ASSERT_EQ(buffer.InitInstance(window.m_hWnd), 1);
    DrawMap(buffer);
    for (const Case& c : cases) {
        PaintWindowBlack();
        buffer.BitBlt(window.m_hWnd, c.dx, c.dy);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Window pixel (x, y) shows source pixel (x - dx, y - dy). For a shift of 10, -5,
                // window pixel (10, 0) shows source (0, 5), which is red because row 5 lies below
                // the blue block.
                const int sx = x - c.dx, sy = y - c.dy;
                COLORREF expected = kWhite;
                if (sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight)
                    expected = (sx < 5 && sy < 5) ? kBlue : kRed;
                // Every mismatch is counted, but only the first three of each case are reported,
                // so a wrong shift does not flood the log.
                if (WindowPixel(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "shift " << c.dx << "," << c.dy << " pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0) << "shift " << c.dx << "," << c.dy;
    }
    // The margins of the worked case: columns 0 to 10 and rows 45 to 50 over columns 10 to 100.
    PaintWindowBlack();
    // With dx 10 and dy -5 the source covers window columns 10 to 99 and rows 0 to 44, which
    // leaves columns 0 to 9 and rows 45 to 49 white.
    buffer.BitBlt(window.m_hWnd, 10, -5);
    EXPECT_EQ(WindowPixel(9, 10), kWhite);
    EXPECT_EQ(WindowPixel(10, 44), kRed);
    EXPECT_EQ(WindowPixel(10, 45), kWhite);
    EXPECT_EQ(WindowPixel(99, 49), kWhite);
    EXPECT_EQ(WindowPixel(10, 0), kRed);  // source row 5
}

TEST_F(OffScreen, NothingHappensBeforeSetUp)
{
    COffScrn buffer;
    // ReSize on a buffer that was never set up returns 1, yet creates no context or bitmap and
    // leaves the buffer not ready.
    EXPECT_EQ(buffer.ReSize(window.m_hWnd), 1);
    EXPECT_EQ(buffer.m_iReady, 0);
    EXPECT_EQ(buffer.m_hMemDC, nullptr);
    EXPECT_EQ(buffer.m_hBitmap, nullptr);
    PaintWindowBlack();
    // Neither form of BitBlt draws anything before set-up, so the black paint stays.
    buffer.BitBlt(window.m_hWnd);
    buffer.BitBlt(window.m_hWnd, 10, 10);
    EXPECT_EQ(WindowPixel(0, 0), kBlack);
    // Destructor may be called on a buffer that was never set up.
    buffer.Destructor();
    EXPECT_EQ(buffer.m_iReady, 0);
}

TEST_F(OffScreen, ResizeFollowsTheWindow)
{
    COffScrn buffer;
    ASSERT_EQ(buffer.InitInstance(window.m_hWnd), 1);
    // The buffer does not follow the window by itself; ReSize must be called after the move to
    // rebuild it at 64 x 40.
    window.MoveWindow(20, 30, 64, 40);
    EXPECT_EQ(buffer.ReSize(window.m_hWnd), 1);
    EXPECT_EQ(buffer.m_iReady, 1);
    EXPECT_EQ(buffer.m_rcClient.right, 64);
    EXPECT_EQ(buffer.m_rcClient.bottom, 40);
}

TEST_F(OffScreen, FailedSetUpLeavesItNotReady)
{
    COffScrn buffer;
    // A null window fails set-up and leaves the ready flag at 0.
    EXPECT_EQ(buffer.InitInstance(nullptr), 0);
    EXPECT_EQ(buffer.m_iReady, 0);
    // A window with no client area gets no bitmap, so set-up fails without leaving a memory
    // context behind.
    window.MoveWindow(20, 30, 0, 0);  // no client area, no bitmap
    EXPECT_EQ(buffer.InitInstance(window.m_hWnd), 0);
    EXPECT_EQ(buffer.m_iReady, 0);
    EXPECT_EQ(buffer.m_hMemDC, nullptr);
}

TEST_F(OffScreen, CopiesShareTheBitmapAndTheLastOneDeletesIt)
{
    // Allocated on the heap so that it can be deleted while its copies are still alive.
    auto* original = new COffScrn;
    ASSERT_EQ(original->InitInstance(window.m_hWnd), 1);
    // Both the copy constructor and assignment share the original's handles rather than creating a
    // new bitmap.
    COffScrn copy(*original);
    COffScrn assigned;
    assigned = *original;
    EXPECT_EQ(copy.m_hMemDC, original->m_hMemDC);
    EXPECT_EQ(assigned.m_hBitmap, original->m_hBitmap);

    // Deleting the original does not release the context while the two copies still hold it.
    delete original;
    // The copies still draw and copy through the shared context.
    DrawMap(copy);
    PaintWindowBlack();
    assigned.BitBlt(window.m_hWnd);
    EXPECT_EQ(WindowPixel(0, 0), kBlue);
    EXPECT_EQ(WindowPixel(50, 20), kRed);

    // The handle is saved before the copies let go of it, so it can still be probed afterwards.
    // GetPixel answers CLR_INVALID once the context has been deleted.
    const HDC shared = copy.m_hMemDC;
    copy.Destructor();
    EXPECT_EQ(GetPixel(shared, 0, 0), kBlue);  // the assigned copy still holds it
    assigned.Destructor();
    EXPECT_EQ(GetPixel(shared, 0, 0), CLR_INVALID);  // deleted once, by the last holder
}

}  // namespace
