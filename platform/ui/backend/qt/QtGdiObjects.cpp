// GDI objects: the table of live handles, stock objects, pens, brushes, regions and bitmaps.
#include <array>
#include <cstring>
#include <unordered_map>

#include "platform/ui/backend/qt/QtGdi.h"

namespace plat::qt {

namespace {

// Maps each live object's address, which is also its handle value, to the strong reference that
// keeps it alive. The mutex guards this map and, through TableMutex, the attached and standIn
// fields of the objects.
struct Table {
    std::mutex mutex;
    std::unordered_map<Object*, std::shared_ptr<Object>> objects;
};

Table& TheTable()
{
    static auto* t = new Table;  // drawing threads may outlive static destruction order
    return *t;
}

std::shared_ptr<Brush> MakeBrush(COLORREF c, bool hollow)
{
    auto b = std::make_shared<Brush>();
    // Only the low 24 bits are kept, so the top byte of a COLORREF is dropped: 0x02FF8000 is
    // stored as 0x00FF8000.
    b->colour = c & 0x00FFFFFF;
    b->hollow = hollow;
    return b;
}

std::shared_ptr<Pen> MakePen(uint32_t style, int width, COLORREF c)
{
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->width = width;
    p->colour = c & 0x00FFFFFF;
    return p;
}

std::shared_ptr<Font> MakeFont(int height, int weight, const char* face)
{
    auto f = std::make_shared<Font>();
    f->log.lfHeight = height;
    f->log.lfWeight = weight;
    // At most LF_FACESIZE - 1 bytes are copied, so the last byte of lfFaceName is never written
    // here.
    std::strncpy(f->log.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

}  // namespace

// Code outside this namespace takes this same mutex (GdiObjectFor, SetGdiAttached). Their changes
// to an object's fields are then ordered with Register, Lookup and DeleteObject. The mutex is not
// recursive, so it must not be held while calling any of those.
std::mutex& TableMutex()
{
    return TheTable().mutex;
}

// The handle is the object's own address. The table's reference keeps the object alive until
// DeleteObject erases the entry. Registering the same object again only reassigns its entry.
HGDIOBJ Register(std::shared_ptr<Object> object)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    Object* raw = object.get();
    t.objects[raw] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(raw);
}

// Returns a new shared_ptr, so the caller keeps the object alive even if DeleteObject erases its
// entry meanwhile. A null, unknown or deleted handle gives nullptr.
std::shared_ptr<Object> Lookup(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<Object*>(h));
    return it == t.objects.end() ? nullptr : it->second;
}

// All stock objects are built together on the first call. The array is sized DEFAULT_GUI_FONT + 1
// so that a GetStockObject index is the array index. Indices in that range that name no stock
// object stay null.
std::shared_ptr<Object> Stock(int index)
{
    static std::once_flag once;
    static std::array<std::shared_ptr<Object>, DEFAULT_GUI_FONT + 1>* stock = nullptr;
    std::call_once(once, [] {
        auto* s = new std::array<std::shared_ptr<Object>, DEFAULT_GUI_FONT + 1>;
        (*s)[WHITE_BRUSH] = MakeBrush(RGB(255, 255, 255), false);
        (*s)[LTGRAY_BRUSH] = MakeBrush(RGB(192, 192, 192), false);
        (*s)[GRAY_BRUSH] = MakeBrush(RGB(128, 128, 128), false);
        (*s)[DKGRAY_BRUSH] = MakeBrush(RGB(64, 64, 64), false);
        (*s)[BLACK_BRUSH] = MakeBrush(RGB(0, 0, 0), false);
        (*s)[NULL_BRUSH] = MakeBrush(0, true);
        (*s)[WHITE_PEN] = MakePen(PS_SOLID, 1, RGB(255, 255, 255));
        (*s)[BLACK_PEN] = MakePen(PS_SOLID, 1, RGB(0, 0, 0));
        (*s)[NULL_PEN] = MakePen(PS_NULL, 1, 0);
        (*s)[OEM_FIXED_FONT] = MakeFont(16, FW_NORMAL, "Courier New");
        (*s)[ANSI_FIXED_FONT] = MakeFont(16, FW_NORMAL, "Courier New");
        (*s)[ANSI_VAR_FONT] = MakeFont(-11, FW_NORMAL, "Arial");
        (*s)[SYSTEM_FONT] = MakeFont(16, FW_BOLD, "Arial");
        (*s)[DEVICE_DEFAULT_FONT] = (*s)[SYSTEM_FONT];
        (*s)[DEFAULT_GUI_FONT] = MakeFont(-11, FW_NORMAL, "Arial");
        // The stock test keeps the one shared system-font object, which fills two slots, from
        // being registered twice. It also marks every entry so DeleteObject leaves it in the
        // table.
        for (auto& o : *s) {
            if (o && !o->stock) {
                o->stock = true;
                // Register locks the table mutex, so the first call to Stock must not come from
                // code already holding it.
                Register(o);
            }
        }
        // The array is published only after every entry is registered. call_once makes it visible
        // to any thread that passes the once_flag.
        stock = s;
    });
    // A negative index or one past DEFAULT_GUI_FONT gives null, as does an in-range slot left
    // empty.
    if (index < 0 || index > DEFAULT_GUI_FONT)
        return nullptr;
    return (*stock)[static_cast<size_t>(index)];
}

// The bitmap is built and registered once, on the first call. It is marked stock so DeleteObject
// never erases it.
std::shared_ptr<Bitmap> DefaultBitmap()
{
    // What a new memory context holds until the program selects its own bitmap: one pixel.
    static std::shared_ptr<Bitmap> bitmap = [] {
        auto b = std::make_shared<Bitmap>();
        b->image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        b->image.fill(Qt::black);
        b->stock = true;
        Register(b);
        return b;
    }();
    return bitmap;
}

}  // namespace plat::qt

using namespace plat::qt;

namespace plat {

// Returns the CGdiObject attached to the handle if there is one. Otherwise it returns an object
// from MakeGdiStandIn, made on first use and kept in the record, so repeated calls for one handle
// give the same pointer.
CGdiObject* GdiObjectFor(HGDIOBJ h)
{
    auto o = Lookup(h);
    if (!o)
        return nullptr;
    // The lock is taken only after Lookup has released it. Holding it makes the check-and-create
    // below atomic, so two threads cannot both build an object for the same handle.
    std::lock_guard<std::mutex> lock(TableMutex());
    if (o->attached)
        return o->attached;
    if (!o->standIn)
        o->standIn.reset(MakeGdiStandIn(h, o->type));
    return o->standIn.get();
}

void SetGdiAttached(HGDIOBJ h, CGdiObject* object)
{
    auto o = Lookup(h);
    if (!o)
        return;
    std::lock_guard<std::mutex> lock(TableMutex());
    // Passing null detaches. The test only skips a write that would change nothing.
    if (object || o->attached)
        o->attached = object;
}

// Null, unknown and deleted handles all give 0.
uint32_t GdiObjectType(HGDIOBJ h)
{
    auto o = Lookup(h);
    return o ? o->type : 0;
}

}  // namespace plat

// Only the style bits of the request are kept. A width of 0 or less becomes a one-pixel pen; for
// example, PS_DASH at width 3 is stored as PS_DASH with the geometric, round-end and round-join
// bits, width 3.
HPEN CreatePen(uint32_t style, int width, COLORREF colour)
{
    uint32_t kind = style & PS_STYLE_MASK;
    // Styles past PS_INSIDEFRAME fail with a null handle and register nothing.
    if (kind > PS_INSIDEFRAME)
        return nullptr;
    // A wide pen made this way is geometric with round ends, as on Windows.
    uint32_t full = kind;
    if (width > 1)
        full |= PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND;
    return Register(MakePen(full, std::max(width, 1), colour));
}

HPEN ExtCreatePen(uint32_t style, uint32_t width, const LOGBRUSH* brush, uint32_t styleCount, const uint32_t* styles)
{
    if (!brush)
        return nullptr;
    // The style is stored as given, end-cap and join bits included. A cosmetic pen is always width
    // 1; a geometric one is at least 1.
    auto p = MakePen(style, (style & PS_GEOMETRIC) ? static_cast<int>(std::max(width, 1u)) : 1, brush->lbColor);
    // A null brush turns the pen into PS_NULL while keeping the other style bits.
    if (brush->lbStyle == BS_NULL)
        p->style = (p->style & ~PS_STYLE_MASK) | PS_NULL;
    // Each dash length is at least 1, so {4, 0, 2} is stored as {4, 1, 2}. A null styles pointer
    // adds no dashes whatever styleCount says.
    for (uint32_t i = 0; styles && i < styleCount; ++i)
        p->userDashes.push_back(static_cast<qreal>(std::max(styles[i], 1u)));
    return Register(p);
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    return Register(MakeBrush(colour, false));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    // Only solid and null brushes are made; hatched or pattern requests give null.
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL))
        return nullptr;
    return Register(MakeBrush(brush->lbColor, brush->lbStyle == BS_NULL));
}

// All 31 brushes are created together on the first call. Each records its index in sysColour
// rather than a fixed colour value, and each is stock so DeleteObject keeps it. An index outside 0
// to 30 gives null.
HBRUSH GetSysColorBrush(int index)
{
    static std::once_flag once;
    static std::array<std::shared_ptr<Brush>, 31>* brushes = nullptr;
    std::call_once(once, [] {
        auto* b = new std::array<std::shared_ptr<Brush>, 31>;
        for (int i = 0; i < 31; ++i) {
            auto br = std::make_shared<Brush>();
            br->sysColour = i;
            br->stock = true;
            Register(br);
            (*b)[static_cast<size_t>(i)] = br;
        }
        brushes = b;
    });
    if (index < 0 || index >= 31)
        return nullptr;
    return reinterpret_cast<HBRUSH>((*brushes)[static_cast<size_t>(index)].get());
}

HFONT CreateFontIndirect(const LOGFONT* font)
{
    if (!font)
        return nullptr;
    auto f = std::make_shared<Font>();
    f->log = *font;
    // Forces termination, so a face name filling all LF_FACESIZE bytes is cut to LF_FACESIZE - 1
    // characters.
    f->log.lfFaceName[LF_FACESIZE - 1] = 0;
    return Register(f);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, uint32_t italic, uint32_t underline,
                 uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision, uint32_t clipPrecision, uint32_t quality,
                 uint32_t pitchAndFamily, const char* faceName)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Any nonzero flag is stored as 1.
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strikeOut ? 1 : 0;
    // Narrowing keeps the low 8 bits, so a charSet of 0x1FF is stored as 0xFF.
    lf.lfCharSet = static_cast<uint8_t>(charSet);
    lf.lfOutPrecision = static_cast<uint8_t>(outPrecision);
    lf.lfClipPrecision = static_cast<uint8_t>(clipPrecision);
    lf.lfQuality = static_cast<uint8_t>(quality);
    lf.lfPitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HBITMAP CreateBitmap(int width, int height)
{
    // Each side must be 1 to 16384. Even inside that range the image allocation can fail: 16384 ×
    // 16384 × 4 bytes is 1 GiB, which the isNull test catches.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    auto b = std::make_shared<Bitmap>();
    b->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (b->image.isNull())
        return nullptr;
    b->image.fill(Qt::black);
    return Register(b);
}

// The context is ignored: every bitmap here has the same 32-bit premultiplied format.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    return CreateBitmap(width, height);
}

// right and bottom are exclusive: (0, 0, 10, 5) is a 10 × 5 region. An empty or inverted rectangle
// still gets a handle, holding an empty region.
HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto r = std::make_shared<Region>();
    if (right > left && bottom > top)
        r->region = QRegion(left, top, right - left, bottom - top);
    return Register(r);
}

HGDIOBJ GetStockObject(int index)
{
    auto o = Stock(index);
    return o ? reinterpret_cast<HGDIOBJ>(o.get()) : nullptr;
}

// Returns false for an unknown or already deleted handle. A stock object returns true and stays
// registered.
bool DeleteObject(HGDIOBJ object)
{
    std::shared_ptr<Object> keep;  // released outside the lock: a stand-in goes with it
    Table& t = TheTable();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.objects.find(reinterpret_cast<Object*>(object));
        if (it == t.objects.end())
            return false;
        if (it->second->stock)
            return true;
        // Contexts that still hold it keep it alive until they let go; the handle is dead now.
        keep = it->second;
        // Clearing attached under the lock means a later GdiObjectFor on a reused address cannot
        // return the old wrapper.
        keep->attached = nullptr;
        t.objects.erase(it);
    }
    // keep is destroyed here, after the lock is released. If it held the last reference, the
    // object and whatever its record owns are freed without the table mutex held.
    return true;
}

// Writes the object's logical description into out and returns the bytes written. It returns 0 for
// an unknown handle, null out, a buffer smaller than the structure, or a type with no case here,
// such as a region.
int GetObject(HGDIOBJ object, int size, void* out)
{
    auto o = Lookup(object);
    if (!o || !out)
        return 0;
    switch (o->type) {
    case OBJ_PEN: {
        if (size < static_cast<int>(sizeof(LOGPEN)))
            return 0;
        auto* p = static_cast<Pen*>(o.get());
        LOGPEN lp;
        // Only the basic style is reported; geometric, end-cap and join bits are dropped.
        lp.lopnStyle = p->style & PS_STYLE_MASK;
        lp.lopnWidth.x = p->width;
        lp.lopnColor = p->colour;
        *static_cast<LOGPEN*>(out) = lp;
        return sizeof(LOGPEN);
    }
    case OBJ_BRUSH: {
        if (size < static_cast<int>(sizeof(LOGBRUSH)))
            return 0;
        auto* b = static_cast<Brush*>(o.get());
        LOGBRUSH lb;
        lb.lbStyle = b->hollow ? BS_NULL : BS_SOLID;
        lb.lbColor = b->Colour();
        *static_cast<LOGBRUSH*>(out) = lb;
        return sizeof(LOGBRUSH);
    }
    case OBJ_FONT:
        if (size < static_cast<int>(sizeof(LOGFONT)))
            return 0;
        *static_cast<LOGFONT*>(out) = static_cast<Font*>(o.get())->log;
        return sizeof(LOGFONT);
    case OBJ_BITMAP: {
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        auto* b = static_cast<Bitmap*>(o.get());
        BITMAP bm;
        bm.bmWidth = b->image.width();
        bm.bmHeight = b->image.height();
        // A 32-bit image has 4 bytes per pixel, so a bitmap 100 pixels wide reports 400.
        bm.bmWidthBytes = static_cast<int32_t>(b->image.bytesPerLine());
        *static_cast<BITMAP*>(out) = bm;
        return sizeof(BITMAP);
    }
    default:
        return 0;
    }
}
