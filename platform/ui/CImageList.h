#pragma once
// The framework's image list: small pictures of one size, cut from a strip, drawn with one colour
// left out (magenta for the mark icons). Owns its list; usable on any thread.
#include "platform/ui/CommCtrl.h"

class CDC;
class CBitmap;

class CImageList {
public:
    CImageList() = default;
    ~CImageList() { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList = nullptr;

    bool Create(int cx, int cy, uint32_t flags, int initial, int grow);
    // From a picture of resources/pictures by id, cut cx wide.
    bool Create(unsigned pictureId, int cx, int grow, COLORREF mask);
    int Add(CBitmap* strip, COLORREF mask);
    int Add(CBitmap* strip, CBitmap* mask);  // a separate mask bitmap is not supported: -1
    bool Remove(int index);
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    bool Draw(CDC* dc, int index, POINT at, uint32_t style);
    bool DeleteImageList();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    bool Attach(HIMAGELIST list);
    HIMAGELIST Detach();
};
