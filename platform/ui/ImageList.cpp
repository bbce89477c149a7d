// Image lists: pictures of one size cut from strips, each with the colour it leaves out. The
// records live in a locked table, so a list may be made on one thread and drawn on another.
#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/CommCtrl.h"

namespace {

// One cut picture. mask is the colour left out when drawing, or CLR_NONE to copy the picture
// whole.
struct Image {
    HBITMAP bitmap = nullptr;
    COLORREF mask = CLR_NONE;
};

struct ImageListRecord {
    int cx = 0;
    int cy = 0;
    uint32_t flags = 0;
    std::vector<Image> images;
    // The record owns its bitmaps. ImageList_Remove takes images out of the vector before deleting
    // them, so no bitmap is deleted twice.
    ~ImageListRecord()
    {
        for (Image& i : images)
            DeleteObject(i.bitmap);
    }
};

struct Table {
    std::mutex mutex;
    std::unordered_map<HIMAGELIST, std::shared_ptr<ImageListRecord>> lists;
};

Table& TheTable()
{
    // Allocated once and never freed, so the table stays usable during static destruction at exit.
    static auto* t = new Table;
    return *t;
}

// Returns a shared owner, so the record stays alive for this caller even if ImageList_Destroy
// erases it in the meantime.
std::shared_ptr<ImageListRecord> Find(HIMAGELIST h)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.lists.find(h);
    return it == t.lists.end() ? nullptr : it->second;
}

// Pieces of the strip cx wide, left to right; a last piece narrower than cx is left out.
std::vector<Image> Cut(const ImageListRecord& r, HBITMAP strip, COLORREF mask)
{
    std::vector<Image> out;
    BITMAP bm;
    if (!strip || !GetObject(strip, sizeof bm, &bm) || r.cx <= 0 || r.cy <= 0)
        return out;
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSrc = SelectObject(src, strip);
    // CLR_DEFAULT takes the strip's top-left pixel as the colour to leave out.
    if (mask == CLR_DEFAULT)
        mask = GetPixel(src, 0, 0);
    HDC dst = CreateCompatibleDC(nullptr);
    // With cx 16 and a strip 40 wide, pieces start at x 0 and 16. The 8 columns left over are
    // dropped.
    for (int x = 0; x + r.cx <= bm.bmWidth; x += r.cx) {
        Image image;
        image.bitmap = CreateBitmap(r.cx, r.cy);
        image.mask = mask;
        HGDIOBJ old = SelectObject(dst, image.bitmap);
        RECT all{0, 0, r.cx, r.cy};
        // The black fill comes first, so a strip shorter than cy leaves black rows below the
        // copied part.
        FillRect(dst, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        BitBlt(dst, 0, 0, r.cx, std::min(r.cy, static_cast<int>(bm.bmHeight)), src, x, 0, SRCCOPY);
        SelectObject(dst, old);
        out.push_back(image);
    }
    DeleteDC(dst);
    SelectObject(src, oldSrc);
    DeleteDC(src);
    return out;
}

int Append(HIMAGELIST list, HBITMAP strip, COLORREF mask)
{
    auto r = Find(list);
    if (!r)
        return -1;
    // Cutting runs without the lock. It reads only cx and cy, which are set before the record
    // enters the table.
    std::vector<Image> images = Cut(*r, strip, mask);
    if (images.empty())
        return -1;
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Returns the index of the first new picture, so the caller can address the strip it just
    // added.
    int first = static_cast<int>(r->images.size());
    r->images.insert(r->images.end(), images.begin(), images.end());
    return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, uint32_t flags, int, int)
{
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto r = std::make_shared<ImageListRecord>();
    r->cx = cx;
    r->cy = cy;
    r->flags = flags;
    // The record's own address serves as the handle, so no two live lists share a handle.
    auto h = reinterpret_cast<HIMAGELIST>(r.get());
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.lists[h] = r;
    return h;
}

bool ImageList_Destroy(HIMAGELIST list)
{
    // Declared before the lock, so it is destroyed after the lock is released. The bitmaps are
    // deleted then, unless another caller still holds the record.
    std::shared_ptr<ImageListRecord> gone;  // freed outside the lock
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.lists.find(list);
    if (it == t.lists.end())
        return false;
    gone = it->second;
    t.lists.erase(it);
    return true;
}

int ImageList_Add(HIMAGELIST list, HBITMAP strip, HBITMAP mask)
{
    // Masks are colours here; a separate mask bitmap is not supported.
    if (mask)
        return -1;
    auto r = Find(list);
    return r ? Append(list, strip, CLR_NONE) : -1;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP strip, COLORREF mask)
{
    return Append(list, strip, mask);
}

bool ImageList_Remove(HIMAGELIST list, int index)
{
    auto r = Find(list);
    if (!r)
        return false;
    std::vector<Image> removed;
    {
        Table& t = TheTable();
        std::lock_guard<std::mutex> lock(t.mutex);
        // Index -1 removes every image at once.
        if (index == -1) {
            removed.swap(r->images);
        } else if (index >= 0 && index < static_cast<int>(r->images.size())) {
            removed.push_back(r->images[static_cast<size_t>(index)]);
            r->images.erase(r->images.begin() + index);
        } else {
            return false;
        }
    }
    // Bitmaps are deleted after the lock is released.
    for (Image& i : removed)
        DeleteObject(i.bitmap);
    return true;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    auto r = Find(list);
    if (!r)
        return 0;
    std::lock_guard<std::mutex> lock(TheTable().mutex);
    return static_cast<int>(r->images.size());
}

bool ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    auto r = Find(list);
    if (!r)
        return false;
    if (cx)
        *cx = r->cx;
    if (cy)
        *cy = r->cy;
    return true;
}

bool ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, uint32_t)
{
    auto r = Find(list);
    if (!r)
        return false;
    Image image;
    {
        std::lock_guard<std::mutex> lock(TheTable().mutex);
        if (index < 0 || index >= static_cast<int>(r->images.size()))
            return false;
        image = r->images[static_cast<size_t>(index)];
    }
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, image.bitmap);
    // CLR_NONE copies the picture. Any other mask colour is left out with TransparentBlt, using
    // the list's size for both source and destination.
    bool ok = image.mask == CLR_NONE ? BitBlt(dc, x, y, r->cx, r->cy, mem, 0, 0, SRCCOPY)
                                     : TransparentBlt(dc, x, y, r->cx, r->cy, mem, 0, 0, r->cx, r->cy, image.mask);
    SelectObject(mem, old);
    DeleteDC(mem);
    return ok;
}

HIMAGELIST ImageList_LoadBitmap(unsigned pictureId, int cx, int grow, COLORREF mask)
{
    HBITMAP strip = LoadBitmap(pictureId);
    if (!strip)
        return nullptr;
    BITMAP bm;
    GetObject(strip, sizeof bm, &bm);
    // The strip's height becomes the list's height, so each picture is one cx-wide slice of the
    // whole strip.
    HIMAGELIST list = ImageList_Create(cx, bm.bmHeight, mask == CLR_NONE ? ILC_COLOR24 : (ILC_COLOR24 | ILC_MASK), 0, grow);
    // A strip narrower than cx yields no picture, so the load fails and the empty list is
    // destroyed.
    if (list && ImageList_AddMasked(list, strip, mask) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    // The strip is freed in every case, since the list keeps its own bitmaps cut from it.
    DeleteObject(strip);
    return list;
}
