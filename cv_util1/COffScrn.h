#pragma once
// Double buffering for a window: a memory bitmap the size of the window's client area that the
// caller draws into (through m_hMemDC) and then copies to the window, optionally shifted with
// the uncovered margins painted white. Copies share the bitmap and context; the last one to let
// go deletes them.
#include <cstdint>
#include <memory>

#include "cv_util1/CvUtil1Api.h"
#include "platform/kernel/WinDef.h"
#include "platform/ui/WinGdi.h"
#include "platform/ui/WinUser.h"

class CV_UTIL1_API COffScrn {
public:
    COffScrn();
    COffScrn(const COffScrn&) = default;
    ~COffScrn();
    COffScrn& operator=(const COffScrn& other);

    // ready = 0, nothing else; Destructor lets the bitmap and context go when ready.
    void Constructor();
    void Destructor();

    // Makes the bitmap and context for the window's client area: 1 when made, 0 when already
    // ready or when any step fails (what was made is deleted again).
    int InitInstance(HWND window);
    // Remakes them for the window's present size; 1 when there is nothing to remake.
    int ReSize(HWND window);

    // Copies the whole bitmap to the window's top left corner.
    void BitBlt(HWND window);
    // Copies it shifted by (dx, dy) and paints the uncovered strips white.
    void BitBlt(HWND window, int32_t dx, int32_t dy);

    HBITMAP m_hBitmap = nullptr;
    RECT m_rcClient{};  // the client area at set-up; the bitmap is right x bottom pixels
    HDC m_hMemDC = nullptr;
    int m_iReady = 0;

private:
    struct Surface;
    std::shared_ptr<Surface> m_pSurface;
};
