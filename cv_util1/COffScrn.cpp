/*
 * Keeps a memory device context and a compatible bitmap sized to a window's client area, owned by
 * a Surface held through shared_ptr so that copies share them. The public handle fields mirror the
 * Surface for drawing. InitInstance builds it once, ReSize tears it down and rebuilds it, and both
 * BitBlt overloads copy it to a freshly fetched window DC. The shifted copy also whitens the
 * margins it leaves exposed.
 */
#include "cv_util1/COffScrn.h"

// The bitmap and its context, deleted once no copy refers to them any more: context first,
// then the bitmap it had selected.
struct COffScrn::Surface {
    HDC memDC = nullptr;
    HBITMAP bitmap = nullptr;
    ~Surface()
    {
        if (memDC)
            DeleteDC(memDC);
        if (bitmap)
            DeleteObject(bitmap);
    }
};

COffScrn::COffScrn()
{
    Constructor();
}

COffScrn::~COffScrn()
{
    Destructor();
}

COffScrn& COffScrn::operator=(const COffScrn& other) = default;

void COffScrn::Constructor()
{
    m_iReady = 0;
}

void COffScrn::Destructor()
{
    if (!m_iReady)
        return;
    m_pSurface.reset();
    m_hMemDC = nullptr;
    m_hBitmap = nullptr;
    m_iReady = 0;
}

int COffScrn::InitInstance(HWND window)
{
    if (m_iReady)
        return 0;
    HDC windowDC = GetDC(window);
    if (!windowDC)
        return 0;
    auto surface = std::make_shared<Surface>();
    RECT client{};
    bool made = GetClientRect(window, &client);
    if (made) {
        surface->memDC = CreateCompatibleDC(windowDC);
        // The bitmap is made compatible with the window's DC rather than the new memory DC, which
        // starts out with a monochrome bitmap.
        surface->bitmap = surface->memDC ? CreateCompatibleBitmap(windowDC, client.right, client.bottom) : nullptr;
        // Drawing through memDC lands in the bitmap only once it is selected; a null result from
        // SelectObject counts as failure.
        made = surface->bitmap && SelectObject(surface->memDC, surface->bitmap);
    }
    // The window DC is released on every path once GetDC has succeeded.
    ReleaseDC(window, windowDC);
    if (!made)
        return 0;  // the surface deletes whatever was made
    m_pSurface = std::move(surface);
    m_rcClient = client;
    m_hMemDC = m_pSurface->memDC;
    m_hBitmap = m_pSurface->bitmap;
    m_iReady = 1;
    return 1;
}

int COffScrn::ReSize(HWND window)
{
    if (!m_iReady)
        return 1;
    // Destructor and then Constructor clear the ready flag, so InitInstance does not refuse with
    // 0.
    Destructor();
    Constructor();
    return InitInstance(window);
}

void COffScrn::BitBlt(HWND window)
{
    if (!m_iReady)
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    ::BitBlt(dc, 0, 0, m_rcClient.right, m_rcClient.bottom, m_hMemDC, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
}

void COffScrn::BitBlt(HWND window, int32_t dx, int32_t dy)
{
    if (!m_iReady)
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    const int32_t w = m_rcClient.right;
    const int32_t h = m_rcClient.bottom;
    ::BitBlt(dc, dx, dy, w, h, m_hMemDC, 0, 0, SRCCOPY);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // The columns left uncovered, full height; then the rows left uncovered over the others.
    const RECT columns = dx >= 0 ? RECT{0, 0, dx, h} : RECT{w + dx, 0, w, h};
    const int32_t left = dx >= 0 ? dx : 0;
    const int32_t right = dx >= 0 ? w : w + dx;
    const RECT rows = dy >= 0 ? RECT{left, 0, right, dy} : RECT{left, h + dy, right, h};
    FillRect(dc, &columns, white);
    FillRect(dc, &rows, white);
    DeleteObject(white);
    ReleaseDC(window, dc);
}
