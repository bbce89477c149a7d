/*
 * Owns one image-list handle. Each Create builds a list and hands it to Attach, which refuses when
 * a list is already held. DeleteImageList, also run by the destructor, detaches the list and
 * destroys it.
 */
#include "platform/ui/CImageList.h"

#include "platform/ui/CBitmap.h"
#include "platform/ui/CDC.h"

bool CImageList::Create(int cx, int cy, uint32_t flags, int initial, int grow)
{
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

bool CImageList::Create(unsigned pictureId, int cx, int grow, COLORREF mask)
{
    return Attach(ImageList_LoadBitmap(pictureId, cx, grow, mask));
}

int CImageList::Add(CBitmap* strip, COLORREF mask)
{
    // A null strip yields -1, the same value a failed add gives.
    return strip ? ImageList_AddMasked(m_hImageList, *strip, mask) : -1;
}

int CImageList::Add(CBitmap* strip, CBitmap* mask)
{
    return strip ? ImageList_Add(m_hImageList, *strip, mask ? static_cast<HBITMAP>(*mask) : nullptr) : -1;
}

bool CImageList::Remove(int index)
{
    return ImageList_Remove(m_hImageList, index);
}

bool CImageList::Draw(CDC* dc, int index, POINT at, uint32_t style)
{
    // Returns false when there is no device context.
    return dc && ImageList_Draw(m_hImageList, index, dc->m_hDC, at.x, at.y, style);
}

bool CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return false;
    ImageList_Destroy(Detach());
    return true;
}

bool CImageList::Attach(HIMAGELIST list)
{
    // A second Create on a live list therefore returns false.
    if (!list || m_hImageList)
        return false;
    m_hImageList = list;
    return true;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}
