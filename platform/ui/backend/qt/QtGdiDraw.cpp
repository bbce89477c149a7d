// Device contexts and drawing with GDI's pixel rules on QPainter: lines leave out their end
// pixel, rectangles and ellipses stay inside right and bottom, polygons fill by alternate or
// winding rule. Aliased throughout, as GDI draws.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/ui/backend/qt/QtGdi.h"
#include "platform/ui/backend/qt/QtWideLine.h"

namespace plat::qt {

namespace {

// Owns every live device context, keyed by the record's own address, which is also its handle.
// LookupDC only dereferences a handle found as a key, so an unknown or deleted handle gives null.
// DeleteDC erases under the mutex and counts the removal.
struct DcTable {
    std::mutex mutex;
    std::unordered_map<DeviceContext*, std::unique_ptr<DeviceContext>> dcs;
    // Counts the contexts removed: while it stands, a thread's last look-up still holds.
    std::atomic<uint64_t> removals{0};
};

DcTable& Dcs()
{
    // Made with new and never destroyed, so the table still exists for any look-up or deletion
    // made while static objects are being torn down at exit.
    static auto* t = new DcTable;
    return *t;
}

// Alternating on and off lengths, starting with a dash. An empty result means a continuous line,
// for PS_SOLID and every other style. CosmeticPixels counts these entries in pixels; a QPen's dash
// pattern is in pen widths, so ToQPen's wide pens stretch them.
QVector<qreal> DashesFor(uint32_t kind)
{
    // The cosmetic patterns of GDI, in pixels (in pen widths for wide pens).
    switch (kind) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// The aliased painter strokes a QRect one pixel past its width and height, so the width is r-l-1.
// For example, (10,20,14,25) gives QRect(10,20,3,4), outlined on columns 10..13 and rows 20..24.
// Reversed corners are swapped first, and a box narrower than two pixels clamps to a size of 0.
QRect Box(int l, int t, int r, int b)
{
    // GDI's shapes stay inside right and bottom: the outline runs along l..r-1, t..b-1.
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    return QRect(l, t, std::max(r - l - 1, 0), std::max(b - t - 1, 0));
}

// Only an inside-frame pen wider than a pixel is pulled in; Shape moves each side in by half the
// width so the centred stroke stays within the box. A null pen never qualifies.
bool InsideFrame(const Pen* pen)
{
    return pen && (pen->style & PS_STYLE_MASK) == PS_INSIDEFRAME && pen->width > 1;
}

// A null pen is not cosmetic, so callers reject null first. A pen without PS_GEOMETRIC, or any pen
// one pixel wide or less, is drawn as a one-pixel line whatever its width field says.
bool IsCosmetic(const Pen* pen)
{
    return pen && !((pen->style & PS_GEOMETRIC) && pen->width > 1);
}

// One-pixel lines stepped as GDI steps them: from the first point towards each next one, each
// segment without its end pixel. Calls visit(x, y) for every pixel in turn.
template <class Point, class Visit>
void StepCosmetic(const Point* pts, int count, Visit&& visit)
{
    // Each segment starts at the previous segment's end, so a shared corner is visited once; the
    // polyline's last point is never visited. A count below 2 visits nothing.
    for (int i = 0; i + 1 < count; ++i) {
        const int ax = pts[i].x, ay = pts[i].y, bx = pts[i + 1].x, by = pts[i + 1].y;
        // The all-octant Bresenham error form, with dy kept negative. For (0,0) to (3,1): dx=3,
        // dy=-1, err=2, and the steps visit (0,0), (1,0) and (2,1), then stop on reaching (3,1).
        int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
        int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
        int err = dx + dy;
        int x = ax, y = ay;
        // The loop ends only on reaching the exact end point, so a segment of no length visits
        // nothing.
        while (x != bx || y != by) {
            visit(x, y);
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
}

// The pixels of a styled 1-pixel line: the dash pattern runs on along the whole line.
QVector<QPoint> CosmeticPixels(const Pen* pen, const POINT* pts, int count)
{
    // A pen's own dash lengths take precedence over its style's pattern.
    QVector<qreal> pattern = !pen->userDashes.empty() ? QVector<qreal>(pen->userDashes.begin(), pen->userDashes.end())
                                                       : DashesFor(pen->style & PS_STYLE_MASK);
    // The sum of the truncated lengths. Zero means no pattern, and every stepped pixel is then
    // kept.
    int patternLength = 0;
    for (qreal d : pattern)
        patternLength += static_cast<int>(d);
    QVector<QPoint> pixels;
    qsizetype steps = 0;
    // A Bresenham segment visits exactly max(|dx|,|dy|) pixels, so this reserves the exact count
    // for a solid line.
    for (int i = 0; i + 1 < count; ++i)
        steps += std::max(std::abs(pts[i + 1].x - pts[i].x), std::abs(pts[i + 1].y - pts[i].y));
    pixels.reserve(steps);
    // The dash the next pixel falls in and the pixels left in it, followed along the line
    // (every dash of a pattern is at least a pixel long).
    int dash = 0;
    // Starts in the first dash, skipping leading entries shorter than a pixel.
    int left = patternLength > 0 ? static_cast<int>(pattern[0]) : 0;
    while (patternLength > 0 && left <= 0)
        left = static_cast<int>(pattern[++dash]);
    // Even pattern indices are drawn and odd ones are gaps. The position in the pattern carries
    // over segment corners. With PS_DOT {3,3}, pixels 0 to 2 are kept, 3 to 5 are skipped and 6 to
    // 8 are kept.
    StepCosmetic(pts, count, [&](int x, int y) {
        if (patternLength == 0 || dash % 2 == 0)
            pixels.push_back(QPoint(x, y));
        // When the current entry is used up, the next one is taken, wrapping at the pattern's end
        // and skipping zero-length entries.
        if (patternLength > 0 && --left <= 0) {
            do {
                dash = (dash + 1) % static_cast<int>(pattern.size());
                left = static_cast<int>(pattern[dash]);
            } while (left <= 0);
        }
    });
    return pixels;
}

// PS_INSIDEFRAME and the dashed styles are not solid here, and neither is a solid style given user
// dashes.
bool IsSolid(const Pen* pen)
{
    return (pen->style & PS_STYLE_MASK) == PS_SOLID && pen->userDashes.empty();
}

// The bitmap a copy into one clip rectangle writes straight into, with that rectangle (target
// pixels); null when the clip is of several rectangles or the raster operation not a copy.
QImage* DirectTarget(DeviceContext* dc, QRect& box)
{
    // Only 32-bit targets qualify, since callers write one QRgb per pixel. Only a copy qualifies,
    // since direct writes cannot XOR or invert.
    QImage* img = dc->Target();
    if (!img || dc->state.rop2 != R2_COPYPEN || img->depth() != 32)
        return nullptr;
    // A memory context without a clip of its own clips to its bitmap: no region to build.
    if (dc->memory && !dc->state.hasUserClip) {
        // The box is in device pixels of the target, not logical coordinates.
        box = img->rect();
    } else {
        // Window contexts and user-clipped memory contexts need the full region. Callers test
        // pixels against one box, so a region of two or more rectangles, or an empty one, sends
        // them to the painter.
        const QRegion clip = dc->Clip();
        if (clip.rectCount() != 1)
            return nullptr;
        box = clip.boundingRect();
    }
    // A bitmap shared with a copy would be copied by this write, away from the kept painter.
    if (dc->painter && !img->isDetached())
        dc->EndPainter();
    return img;
}

// Sets the pixels (logical coordinates) in the pen's colour, straight into the target when the
// clip is one rectangle and the raster operation a copy.
void PutPixels(DeviceContext* dc, const QVector<QPoint>& pixels, COLORREF colour)
{
    // An empty list returns before any clip or painter work.
    if (pixels.isEmpty())
        return;
    QRect box;
    if (QImage* img = DirectTarget(dc, box)) {
        // Logical to device: the window area's origin on the surface plus the viewport origin.
        const QPoint offset = dc->origin + dc->state.viewport;
        const QRgb value = ToQColor(colour).rgba();
        uchar* bits = img->bits();
        const qsizetype stride = img->bytesPerLine();
        for (const QPoint& p : pixels) {
            const QPoint d = p + offset;
            // Pixels outside the single clip rectangle are dropped one by one.
            if (box.contains(d))
                reinterpret_cast<QRgb*>(bits + d.y() * stride)[d.x()] = value;
        }
        return;
    }
    // The painter path. An empty clip would also make DcPainter fail, so this returns first.
    if (dc->Clip().isEmpty())
        return;
    DcPainter p(dc);
    if (!p.ok())
        return;
    // A one-pixel square-capped pen makes each point fill exactly one pixel, through the painter's
    // clip and raster operation (XOR, for example).
    QPen q(ToQColor(colour));
    q.setWidth(1);
    q.setCapStyle(Qt::SquareCap);
    p.SetPen(q);
    p->drawPoints(pixels.constData(), static_cast<int>(pixels.size()));
}

// A 1-pixel line through the points (logical coordinates) in the pen.
void DrawCosmetic(DeviceContext* dc, const Pen* pen, const POINT* pts, int count)
{
    // Styled lines are gathered as pixels first. PutPixels still writes them directly when the
    // clip and raster operation allow; only the other cases reach the painter.
    QRect box;
    QImage* img = IsSolid(pen) ? DirectTarget(dc, box) : nullptr;
    if (!img) {
        PutPixels(dc, CosmeticPixels(pen, pts, count), pen->colour);
        return;
    }
    // A solid line is stepped straight into the bitmap.
    const QPoint offset = dc->origin + dc->state.viewport;
    const QRgb value = ToQColor(pen->colour).rgba();
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    // The clip box is turned into logical bounds once, so each stepped pixel is tested before
    // adding the offset. With box (0,0)-(99,99) and offset (10,5), x must lie in -10..89 and y in
    // -5..94.
    const int left = box.left() - offset.x(), right = box.right() - offset.x();
    const int top = box.top() - offset.y(), bottom = box.bottom() - offset.y();
    StepCosmetic(pts, count, [&](int x, int y) {
        if (x >= left && x <= right && y >= top && y <= bottom)
            reinterpret_cast<QRgb*>(bits + (y + offset.y()) * stride)[x + offset.x()] = value;
    });
}

}  // namespace

// A null or PS_NULL pen gives Qt::NoPen, which Rectangle tests to choose a plain fill.
QPen ToQPen(const Pen* pen)
{
    if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL)
        return QPen(Qt::NoPen);
    QPen q(ToQColor(pen->colour));
    // A geometric pen one pixel wide is treated as cosmetic: width 1, flat caps, mitred joins.
    bool geometric = (pen->style & PS_GEOMETRIC) != 0 && pen->width > 1;
    if (!geometric) {
        q.setWidth(1);
        q.setCapStyle(Qt::FlatCap);  // the end pixel of a line is not drawn
        q.setJoinStyle(Qt::MiterJoin);
    } else {
        q.setWidth(pen->width);
        // PS_ENDCAP_ROUND is zero in GDI, so a style with no cap bits falls to the round default;
        // joins work the same way.
        switch (pen->style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE:
            q.setCapStyle(Qt::SquareCap);
            break;
        case PS_ENDCAP_FLAT:
            q.setCapStyle(Qt::FlatCap);
            break;
        default:
            q.setCapStyle(Qt::RoundCap);
            break;
        }
        switch (pen->style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL:
            q.setJoinStyle(Qt::BevelJoin);
            break;
        case PS_JOIN_MITER:
            q.setJoinStyle(Qt::MiterJoin);
            break;
        default:
            q.setJoinStyle(Qt::RoundJoin);
            break;
        }
    }
    uint32_t kind = pen->style & PS_STYLE_MASK;
    // Dashes apply to both kinds of pen. For geometric pens, Qt scales them by the width.
    QVector<qreal> dashes = !pen->userDashes.empty() ? QVector<qreal>(pen->userDashes.begin(), pen->userDashes.end())
                                                      : DashesFor(kind);
    if (!dashes.isEmpty())
        q.setDashPattern(dashes);
    return q;
}

// The colour is read at each call, so a system-colour brush follows the current system colour.
QBrush ToQBrush(const Brush* brush)
{
    if (!brush || brush->hollow)
        return QBrush(Qt::NoBrush);
    return QBrush(ToQColor(brush->Colour()));
}

// A memory context may draw over its whole bitmap. A window context is limited to its base clip on
// the surface. A user clip narrows either. With no target, the empty region makes every drawing
// call skip.
QRegion DeviceContext::Clip()
{
    QImage* target = Target();
    if (!target)
        return QRegion();
    QRegion r = memory ? QRegion(target->rect()) : baseClip;
    if (state.hasUserClip)
        r &= state.userClip;
    return r;
}

// The depth must be whole bytes, because rows are copied as byte spans.
bool CopyImageRows(QImage& target, QPoint at, const QImage& piece, const QRegion& clip)
{
    if (target.isNull() || piece.format() != target.format() || piece.depth() % 8 != 0)
        return false;
    const int bytes = piece.depth() / 8;
    // The clip is cut to the piece's placement and the target's bounds, so no row or column falls
    // outside either image. A target row r reads piece row r - at.y(): with at=(5,10), target row
    // 12 comes from piece row 2.
    for (const QRect& r : clip & QRect(at, piece.size()) & target.rect())
        for (int row = r.top(); row <= r.bottom(); ++row)
            std::memcpy(target.scanLine(row) + r.left() * bytes,
                        piece.constScanLine(row - at.y()) + (r.left() - at.x()) * bytes,
                        static_cast<size_t>(r.width()) * bytes);
    return true;
}

// A null handle gives null without touching the table or the cache.
DeviceContext* LookupDC(HDC h)
{
    if (!h)
        return nullptr;
    // A map frame asks for its one context some thousands of times: the last one found is
    // kept by each thread, and dropped by any removal.
    struct Last {
        HDC handle = nullptr;
        DeviceContext* found = nullptr;
        uint64_t removals = 0;
    };
    // One cache entry per thread, so threads never contend on it.
    thread_local Last last;
    Last& mine = last;  // one look-up of the thread's storage
    DcTable& t = Dcs();
    // The cache is trusted only while no context has been removed since it was filled. The acquire
    // pairs with DeleteDC's release increment, so a deleted context's pointer is never returned
    // from the cache.
    if (h == mine.handle && t.removals.load(std::memory_order_acquire) == mine.removals)
        return mine.found;
    std::lock_guard<std::mutex> lock(t.mutex);
    // Looked up by key, so a stale or unknown handle is never dereferenced.
    auto it = t.dcs.find(reinterpret_cast<DeviceContext*>(h));
    if (it == t.dcs.end())
        return nullptr;
    // Relaxed ordering is enough here: DeleteDC increments under the same mutex this thread holds.
    mine = Last{h, it->second.get(), t.removals.load(std::memory_order_relaxed)};
    return mine.found;
}

// A new context starts with the stock black pen, white brush and system font, so every drawing
// call finds objects selected.
HDC RegisterDC(std::unique_ptr<DeviceContext> dc)
{
    dc->state.pen = std::static_pointer_cast<Pen>(Stock(BLACK_PEN));
    dc->state.brush = std::static_pointer_cast<Brush>(Stock(WHITE_BRUSH));
    dc->state.font = std::static_pointer_cast<Font>(Stock(SYSTEM_FONT));
    DcTable& t = Dcs();
    std::lock_guard<std::mutex> lock(t.mutex);
    DeviceContext* raw = dc.get();
    t.dcs[raw] = std::move(dc);
    // The table keeps ownership; the handle is the record's address until DeleteDC.
    return reinterpret_cast<HDC>(raw);
}

namespace {

// Only XOR and NOT get a mode of their own; every other rop2 value draws as source-over.
QPainter::CompositionMode ModeForRop(int rop2)
{
    switch (rop2) {
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    default:
        // Copy pen: everything we draw is opaque, so source-over is a copy.
        return QPainter::CompositionMode_SourceOver;
    }
}

}  // namespace

// Besides ending the painter, every remembered value is forgotten, so the next DcPainter begins
// afresh and sets its clip, transform, mode, pen and brush. It is called before a bitmap is
// swapped, when the context is destroyed, and before direct writes into a shared image.
void DeviceContext::EndPainter()
{
    if (painter) {
        painter->end();
        painter.reset();
    }
    painterTarget = nullptr;
    painterClipKnown = false;
    painterOffsetKnown = false;
    painterMode = -1;
    painterPen.reset();
    painterBrush.reset();
    painterBrushColour = CLR_INVALID;
}

// ok stays false for a null context, a missing or null image, or an empty clip, and every drawing
// call then returns without drawing.
DcPainter::DcPainter(DeviceContext* dc)
{
    if (!dc)
        return;
    QImage* target = dc->Target();
    if (!target || target->isNull())
        return;
    QRegion clip = dc->Clip();
    if (clip.isEmpty())
        return;
    const QPoint offset = dc->origin + dc->state.viewport;
    // Memory contexts reuse the kept painter; if the target image changed since it began, it is
    // ended and a new one is begun.
    if (dc->memory) {
        if (dc->painter && dc->painterTarget != target)
            dc->EndPainter();
        if (!dc->painter) {
            dc->painter = std::make_unique<QPainter>();
            // If begin fails, no painter is kept and ok stays false, so the next primitive tries
            // again.
            if (!dc->painter->begin(target)) {
                dc->painter.reset();
                return;
            }
            dc->painter->setRenderHint(QPainter::Antialiasing, false);
            dc->painterTarget = target;
        }
        QPainter& p = *dc->painter;
        // The clip is set again only when it differs or is unknown; IntersectClip marks it unknown
        // after narrowing it.
        if (!dc->painterClipKnown || dc->painterClip != clip) {
            p.setClipRegion(clip);
            dc->painterClip = clip;
            dc->painterClipKnown = true;
        }
        // The transform is the device offset alone, so drawing calls take logical coordinates.
        if (!dc->painterOffsetKnown || dc->painterOffset != offset) {
            p.resetTransform();
            p.translate(offset);
            dc->painterOffset = offset;
            dc->painterOffsetKnown = true;
        }
        m_active = &p;
        m_dc = dc;
        m_ok = true;
        // Goes through SetComposition so the remembered mode is compared; a mode left by
        // InvertRect is reset here.
        SetComposition(ModeForRop(dc->state.rop2));
        return;
    }
    // A window context gets a fresh painter each time, which is ended when this object is
    // destroyed.
    if (!m_painter.begin(target))
        return;
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setClipRegion(clip);
    m_painter.translate(offset);
    m_painter.setCompositionMode(ModeForRop(dc->state.rop2));
    m_ok = true;
}

DcPainter::~DcPainter() = default;

void DcPainter::SetPen(const std::shared_ptr<Pen>& pen)
{
    // Compared by object identity. Holding the shared pointer stops the address from being reused
    // by another pen.
    if (m_dc && pen && m_dc->painterPen == pen)
        return;
    m_active->setPen(ToQPen(pen.get()));
    if (m_dc)
        m_dc->painterPen = pen;  // held, so no other pen can take its address meanwhile
}

void DcPainter::SetPen(const QPen& pen)
{
    // A pen made on the spot has no object to compare, so the remembered pen becomes unknown and
    // the next shared-pen call sets it.
    m_active->setPen(pen);
    if (m_dc)
        m_dc->painterPen.reset();
}

void DcPainter::SetBrush(const std::shared_ptr<Brush>& brush)
{
    // A system-colour brush paints the colour as it is now, so the colour is compared too.
    const COLORREF colour = brush ? brush->Colour() : CLR_INVALID;
    // Both the same brush object and the same current colour are needed to skip.
    if (m_dc && brush && m_dc->painterBrush == brush && m_dc->painterBrushColour == colour)
        return;
    m_active->setBrush(ToQBrush(brush.get()));
    if (m_dc) {
        m_dc->painterBrush = brush;
        m_dc->painterBrushColour = colour;
    }
}

void DcPainter::SetComposition(QPainter::CompositionMode mode)
{
    // Only the kept painter remembers the mode; a window painter is always given it.
    if (m_dc && m_dc->painterMode == static_cast<int>(mode))
        return;
    m_active->setCompositionMode(mode);
    if (m_dc)
        m_dc->painterMode = static_cast<int>(mode);
}

void DcPainter::IntersectClip(const QRect& logical)
{
    // Takes logical coordinates, since the painter is already translated; the narrowing stays in a
    // kept painter until the next DcPainter sets the clip again.
    m_active->setClipRect(logical, Qt::IntersectClip);
    if (m_dc)
        m_dc->painterClipKnown = false;  // the next primitive sets the context's clip again
}

}  // namespace plat::qt

using namespace plat::qt;

namespace plat {

CDC* DcObjectFor(HDC h)
{
    DeviceContext* dc = LookupDC(h);
    if (!dc)
        return nullptr;
    if (dc->attached)
        return dc->attached;
    if (!dc->standIn)
        dc->standIn.reset(MakeDcStandIn(h));
    return dc->standIn.get();
}

void SetDcAttached(HDC h, CDC* object)
{
    // An unknown handle is ignored.
    if (DeviceContext* dc = LookupDC(h))
        dc->attached = object;
}

namespace backend {

HDC CreateSurfaceDC(Surface* surface, POINT origin, RECT clip, const std::vector<RECT>& excluded)
{
    // A window context has no bitmap; it draws on the surface at its origin.
    auto dc = std::make_unique<DeviceContext>();
    dc->surface = surface;
    dc->origin = QPoint(origin.x, origin.y);
    QRegion r;
    // An empty or inverted clip rectangle leaves an empty region, so nothing drawn through this
    // context appears.
    if (clip.right > clip.left && clip.bottom > clip.top)
        r = QRegion(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    // Each non-empty excluded rectangle is cut out. For example, clip (0,0,200,100) minus
    // (50,20,80,40) leaves a 200x100 area with a 30x20 hole.
    for (const RECT& e : excluded)
        if (e.right > e.left && e.bottom > e.top)
            r -= QRegion(e.left, e.top, e.right - e.left, e.bottom - e.top);
    // Cut to the surface's image as it is now.
    dc->baseClip = r & QRegion(surface->image.rect());
    return RegisterDC(std::move(dc));
}

}  // namespace backend
}  // namespace plat

// The argument is ignored. A memory context starts on DefaultBitmap(), as GDI's compatible context
// starts on its stock bitmap.
HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_unique<DeviceContext>();
    dc->memory = true;
    dc->bitmap = DefaultBitmap();
    return RegisterDC(std::move(dc));
}

bool DeleteDC(HDC hdc)
{
    // The record is moved out under the lock and destroyed when this function returns, which ends
    // its painter outside the table's lock.
    std::unique_ptr<DeviceContext> gone;
    {
        DcTable& t = Dcs();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.dcs.find(reinterpret_cast<DeviceContext*>(hdc));
        if (it == t.dcs.end())
            return false;
        gone = std::move(it->second);
        t.dcs.erase(it);
        // The release increment invalidates every thread's cached look-up.
        t.removals.fetch_add(1, std::memory_order_release);
    }
    // The bitmap's selection is released under the object table's lock, which guards selectedIn,
    // so another context may select it.
    if (gone->memory && gone->bitmap) {
        std::lock_guard<std::mutex> lock(TableMutex());
        if (gone->bitmap->selectedIn == gone.get())
            gone->bitmap->selectedIn = nullptr;
    }
    return true;
}

// The old object's handle is returned; an unknown context or object gives null and changes
// nothing.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    DeviceContext* dc = LookupDC(hdc);
    auto o = Lookup(object);
    if (!dc || !o)
        return nullptr;
    DcState& s = dc->state;
    switch (o->type) {
    case OBJ_PEN: {
        HGDIOBJ old = reinterpret_cast<HGDIOBJ>(s.pen.get());
        s.pen = std::static_pointer_cast<Pen>(o);
        return old;
    }
    case OBJ_BRUSH: {
        HGDIOBJ old = reinterpret_cast<HGDIOBJ>(s.brush.get());
        s.brush = std::static_pointer_cast<Brush>(o);
        return old;
    }
    case OBJ_FONT: {
        HGDIOBJ old = reinterpret_cast<HGDIOBJ>(s.font.get());
        s.font = std::static_pointer_cast<Font>(o);
        return old;
    }
    case OBJ_BITMAP: {
        // Window contexts have no bitmap to replace.
        if (!dc->memory)
            return nullptr;
        auto b = std::static_pointer_cast<Bitmap>(o);
        std::lock_guard<std::mutex> lock(TableMutex());
        // As on Windows, a bitmap is in one memory context at a time.
        if (!b->stock && b->selectedIn && b->selectedIn != dc)
            return nullptr;
        HGDIOBJ old = reinterpret_cast<HGDIOBJ>(dc->bitmap.get());
        // The old bitmap is released only if this context holds it.
        if (dc->bitmap && dc->bitmap->selectedIn == dc)
            dc->bitmap->selectedIn = nullptr;
        // The kept painter is on the old bitmap's image and must end before the bitmap changes.
        dc->EndPainter();
        dc->bitmap = b;
        if (!b->stock)
            b->selectedIn = dc;
        return old;
    }
    case plat::OBJ_REGION:
        // The clip's complexity code is returned in place of a handle.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, object)));
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, uint32_t type)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return reinterpret_cast<HGDIOBJ>(dc->state.pen.get());
    case OBJ_BRUSH:
        return reinterpret_cast<HGDIOBJ>(dc->state.brush.get());
    case OBJ_FONT:
        return reinterpret_cast<HGDIOBJ>(dc->state.font.get());
    case OBJ_BITMAP:
        // A window context reports no bitmap.
        return dc->memory ? reinterpret_cast<HGDIOBJ>(dc->bitmap.get()) : nullptr;
    default:
        return nullptr;
    }
}

int SaveDC(HDC hdc)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return 0;
    // The whole state is copied, with its pen, brush and font references, clip and origins. The
    // returned depth is 1 for the first save.
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

bool RestoreDC(HDC hdc, int saved)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return false;
    int n = static_cast<int>(dc->saved.size());
    // A negative value counts back from the top. With three saved states, -1 means level 3, -3
    // means level 1, and 0 or 4 fails.
    int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n)
        return false;
    // The chosen state is restored and it and every later save are dropped. RestoreDC(h, 2) with
    // three saved leaves one.
    dc->state = dc->saved[static_cast<size_t>(level - 1)];
    dc->saved.resize(static_cast<size_t>(level - 1));
    return true;
}

int GetDeviceCaps(HDC hdc, int index)
{
    DeviceContext* dc = LookupDC(hdc);
    // Fixed at 96 dpi and 32 bits per pixel. Widths and heights are the screen's for window
    // contexts and unknown handles, and the bitmap's for memory contexts. Any other index gives 0.
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case BITSPIXEL:
        return 32;
    case HORZRES:
        if (dc && !dc->memory)
            return GetSystemMetrics(SM_CXSCREEN);
        return dc && dc->Target() ? dc->Target()->width() : GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        if (dc && !dc->memory)
            return GetSystemMetrics(SM_CYSCREEN);
        return dc && dc->Target() ? dc->Target()->height() : GetSystemMetrics(SM_CYSCREEN);
    default:
        return 0;
    }
}

// Each setter returns the previous value and stores without checking; an unknown handle gives the
// type's zero value.
#define PLAT_DC_SETTER(Name, Type, field)            \
    Type Name(HDC hdc, Type value)                   \
    {                                                \
        DeviceContext* dc = LookupDC(hdc);           \
        if (!dc)                                     \
            return Type{};                           \
        Type old = dc->state.field;                  \
        dc->state.field = value;                     \
        return old;                                  \
    }
// An unknown handle reads as the type's zero value.
#define PLAT_DC_GETTER(Name, Type, field)  \
    Type Name(HDC hdc)                     \
    {                                      \
        DeviceContext* dc = LookupDC(hdc); \
        return dc ? dc->state.field : Type{}; \
    }

// Text alignment is stored as given, with no check of its bits.
PLAT_DC_SETTER(SetTextAlign, uint32_t, textAlign)
PLAT_DC_GETTER(GetTextAlign, uint32_t, textAlign)
PLAT_DC_GETTER(GetTextColor, COLORREF, textColour)
PLAT_DC_GETTER(GetBkColor, COLORREF, bkColour)
PLAT_DC_GETTER(GetBkMode, int, bkMode)
PLAT_DC_GETTER(GetPolyFillMode, int, polyFill)

COLORREF SetTextColor(HDC hdc, COLORREF colour)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF old = dc->state.textColour;
    // The top byte is cleared, so the stored colour is plain RGB whatever flags the caller passed.
    dc->state.textColour = colour & 0x00FFFFFF;
    return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF old = dc->state.bkColour;
    dc->state.bkColour = colour & 0x00FFFFFF;
    return old;
}

int SetBkMode(HDC hdc, int mode)
{
    DeviceContext* dc = LookupDC(hdc);
    // A mode that is neither value gives 0 and leaves the state unchanged.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int old = dc->state.bkMode;
    dc->state.bkMode = mode;
    return old;
}

int SetPolyFillMode(HDC hdc, int mode)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || (mode != ALTERNATE && mode != WINDING))
        return 0;
    int old = dc->state.polyFill;
    dc->state.polyFill = mode;
    return old;
}

int SetROP2(HDC hdc, int mode)
{
    DeviceContext* dc = LookupDC(hdc);
    // Values outside R2_BLACK..R2_WHITE are refused. Any value in range is kept, and ModeForRop
    // decides how it draws.
    if (!dc || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    int old = dc->state.rop2;
    dc->state.rop2 = mode;
    return old;
}

bool SetViewportOrgEx(HDC hdc, int x, int y, POINT* old)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return false;
    if (old)
        *old = POINT{dc->state.viewport.x(), dc->state.viewport.y()};
    // The viewport is added in ToDevice to every later primitive and logical clip rectangle, and
    // is saved and restored with the state.
    dc->state.viewport = QPoint(x, y);
    return true;
}

bool GetViewportOrgEx(HDC hdc, POINT* origin)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !origin)
        return false;
    *origin = POINT{dc->state.viewport.x(), dc->state.viewport.y()};
    return true;
}

namespace {

// Maps a region onto GDI's result codes: empty, one rectangle, or more.
int Complexity(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// An empty or inverted rectangle gives an empty region. With origin (100,50) and viewport (10,0),
// logical (0,0,20,10) becomes device (110,50) with size 20x10.
QRegion LogicalToDevice(DeviceContext* dc, int l, int t, int r, int b)
{
    if (r <= l || b <= t)
        return QRegion();
    QPoint o = dc->ToDevice(l, t);
    return QRegion(o.x(), o.y(), r - l, b - t);
}

}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    QRegion r = LogicalToDevice(dc, left, top, right, bottom);
    // The first call simply takes the rectangle, since Clip() still intersects it with the base
    // clip.
    dc->state.userClip = dc->state.hasUserClip ? (dc->state.userClip & r) : r;
    dc->state.hasUserClip = true;
    return Complexity(dc->Clip());
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !dc->Target())
        return ERROR;
    // Without a user clip, this starts from the whole target; Clip() then cuts that to the
    // window's base clip.
    QRegion base = dc->state.hasUserClip ? dc->state.userClip : QRegion(dc->Target()->rect());
    dc->state.userClip = base - LogicalToDevice(dc, left, top, right, bottom);
    dc->state.hasUserClip = true;
    return Complexity(dc->Clip());
}

int SelectClipRgn(HDC hdc, HRGN region)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    // A null region removes the user clip, leaving the base clip or the whole bitmap.
    if (!region) {
        dc->state.hasUserClip = false;
        dc->state.userClip = QRegion();
        return Complexity(dc->Clip());
    }
    // A handle of another type gives ERROR, and the clip is unchanged.
    auto r = LookupAs<Region>(region, plat::OBJ_REGION);
    if (!r)
        return ERROR;
    // Region coordinates are those of the device, relative to the window's own origin.
    dc->state.userClip = r->region.translated(dc->origin);
    dc->state.hasUserClip = true;
    return Complexity(dc->Clip());
}

int GetClipBox(HDC hdc, RECT* rect)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !rect)
        return ERROR;
    // The bounding box of the clip, moved back to logical coordinates, with right and bottom
    // exclusive.
    QRect b = dc->Clip().boundingRect().translated(-(dc->origin + dc->state.viewport));
    *rect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return Complexity(dc->Clip());
}

bool MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return false;
    if (old)
        *old = POINT{dc->state.position.x(), dc->state.position.y()};
    // Only moves the pen position; nothing is drawn.
    dc->state.position = QPoint(x, y);
    return true;
}

namespace {

// The bitmap and clip rectangle for a solid geometric pen wider than a pixel with flat ends
// (and mitred joins, for a polyline) drawn by copy within one clip rectangle: such lines are
// stepped into the bitmap as the toolkit would draw them. Null for anything else.
QImage* WideLineTarget(DeviceContext* dc, const Pen* pen, bool joined, QRect& clip)
{
    // Only solid geometric pens wider than a pixel with flat ends qualify, and a polyline also
    // needs mitred joins. The target must also pass DirectTarget's copy and one-rectangle test.
    if (!pen || !(pen->style & PS_GEOMETRIC) || pen->width <= 1 || !IsSolid(pen) ||
        (pen->style & PS_ENDCAP_MASK) != PS_ENDCAP_FLAT || (joined && (pen->style & PS_JOIN_MASK) != PS_JOIN_MITER))
        return nullptr;
    return DirectTarget(dc, clip);
}

QPolygon ToQPolygon(const POINT* pts, int count)
{
    // The points are written straight into the sized polygon rather than appended one by one.
    QPolygon poly(count);
    QPoint* corners = poly.data();
    for (int i = 0; i < count; ++i)
        corners[i] = QPoint(pts[i].x, pts[i].y);
    return poly;
}

// A painter that cannot start means nothing is visible to draw, and the call still counts as a
// success.
bool PainterLine(DeviceContext* dc, QPoint from, QPoint to)
{
    DcPainter p(dc);
    if (!p.ok())
        return true;
    p.SetPen(dc->state.pen);
    p->drawLine(from, to);
    return true;
}

bool PainterPolyline(DeviceContext* dc, const QPolygon& poly)
{
    DcPainter p(dc);
    if (!p.ok())
        return true;
    p.SetPen(dc->state.pen);
    p->drawPolyline(poly);
    return true;
}

}  // namespace

bool LineTo(HDC hdc, int x, int y)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return false;
    QPoint from = dc->state.position;
    QPoint to(x, y);
    // The position moves even when nothing is drawn: a null pen, zero length, or a clipped-away
    // line.
    dc->state.position = to;
    if (from == to)
        return true;  // GDI draws nothing for a line of no length
    const Pen* pen = dc->state.pen.get();
    if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL)
        return true;
    // One-pixel lines are stepped here, so the end pixel is left out as GDI does.
    if (IsCosmetic(pen)) {
        const POINT ends[2] = {{from.x(), from.y()}, {to.x(), to.y()}};
        DrawCosmetic(dc, pen, ends, 2);
        return true;
    }
    QRect clip;
    // When StepWideLine returns false, the painter draws the line instead.
    if (QImage* img = WideLineTarget(dc, pen, false, clip)) {
        const QPoint offset = dc->origin + dc->state.viewport;
        if (StepWideLine(*img, clip, from + offset, to + offset, pen->width, ToQColor(pen->colour).rgba()))
            return true;
    }
    return PainterLine(dc, from, to);
}

bool Polyline(HDC hdc, const POINT* pts, int count)
{
    DeviceContext* dc = LookupDC(hdc);
    // Fewer than two points fails. Unlike LineTo, the current position is left alone.
    if (!dc || !pts || count < 2)
        return false;
    const Pen* pen = dc->state.pen.get();
    if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL)
        return true;
    if (IsCosmetic(pen)) {
        DrawCosmetic(dc, pen, pts, count);
        return true;
    }
    const QPolygon poly = ToQPolygon(pts, count);
    QRect clip;
    if (QImage* img = WideLineTarget(dc, pen, true, clip)) {
        // Moved to device coordinates because the stepping writes into the image directly.
        const QPolygon device = poly.translated(dc->origin + dc->state.viewport);
        if (StepWidePolyline(*img, clip, device.constData(), static_cast<int>(device.size()), pen->width,
                             ToQColor(pen->colour).rgba()))
            return true;
    }
    return PainterPolyline(dc, poly);
}

bool Polygon(HDC hdc, const POINT* pts, int count)
{
    DeviceContext* dc = LookupDC(hdc);
    // Always drawn by the painter: outlined in the pen, filled by the brush with the context's
    // fill rule. Two points are accepted.
    if (!dc || !pts || count < 2)
        return false;
    const QPolygon poly = ToQPolygon(pts, count);
    DcPainter p(dc);
    if (p.ok()) {
        p.SetPen(dc->state.pen);
        p.SetBrush(dc->state.brush);
        p->drawPolygon(poly, dc->state.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    }
    return true;
}

namespace {

template <class Draw>
bool Shape(HDC hdc, int l, int t, int r, int b, Draw draw)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return false;
    // Begun before the pen is examined; a null pen makes InsideFrame false, so the box is not
    // shrunk.
    DcPainter p(dc);
    if (!p.ok())
        return true;
    const Pen* pen = dc->state.pen.get();
    QRect box = Box(l, t, r, b);
    if (InsideFrame(pen)) {
        // An inside-frame pen 5 wide gives half=2, so each side moves in by 2 pixels.
        int half = pen->width / 2;
        box.adjust(half, half, -half, -half);
    }
    p.SetPen(dc->state.pen);
    p.SetBrush(dc->state.brush);
    draw(p.p(), box);
    return true;
}

}  // namespace

bool Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    // With no pen, the fill covers the box as Box sized it. For (0,0,10,10), that is columns and
    // rows 0..8.
    return Shape(hdc, left, top, right, bottom, [](QPainter& p, const QRect& box) {
        if (p.pen().style() == Qt::NoPen) {
            // Without a pen the fill stops one pixel short of right and bottom, as on Windows.
            p.fillRect(box, p.brush());
            return;
        }
        p.drawRect(box);
    });
}

bool Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return Shape(hdc, left, top, right, bottom, [](QPainter& p, const QRect& box) { p.drawEllipse(box); });
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = LookupDC(hdc);
    auto b = LookupAs<Brush>(brush, OBJ_BRUSH);
    if (!dc || !rect || !b)
        return 0;
    // A hollow brush succeeds without drawing.
    if (b->hollow)
        return 1;
    DcPainter p(dc);
    if (p.ok())
        p->fillRect(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)), ToQColor(b->Colour()));
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return 0;
    // Four one-pixel strips along the inside of the rectangle. Corners are filled twice, which a
    // copy cannot show.
    RECT top{rect->left, rect->top, rect->right, rect->top + 1};
    RECT bottom{rect->left, rect->bottom - 1, rect->right, rect->bottom};
    RECT left{rect->left, rect->top, rect->left + 1, rect->bottom};
    RECT right{rect->right - 1, rect->top, rect->right, rect->bottom};
    // Returns 0 as soon as one strip fails, without filling the rest.
    return FillRect(hdc, &top, brush) && FillRect(hdc, &bottom, brush) && FillRect(hdc, &left, brush) &&
           FillRect(hdc, &right, brush);
}

bool InvertRect(HDC hdc, const RECT* rect)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !rect)
        return false;
    DcPainter p(dc);
    if (p.ok()) {
        // NotDestination ignores the fill colour, so black only supplies something to fill with.
        // Inverting twice restores the pixels.
        p.SetComposition(QPainter::RasterOp_NotDestination);
        p->fillRect(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)), Qt::black);
    }
    return true;
}

bool DrawFocusRect(HDC hdc, const RECT* rect)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !rect)
        return false;
    DcPainter p(dc);
    if (!p.ok())
        return true;
    // A dotted frame drawn by inverting, so drawing it twice takes it away.
    p.SetComposition(QPainter::RasterOp_NotDestination);
    // Every second pixel of the top and bottom rows, from the left edge.
    for (int x = rect->left; x < rect->right; x += 2) {
        p->fillRect(x, rect->top, 1, 1, Qt::black);
        p->fillRect(x, rect->bottom - 1, 1, 1, Qt::black);
    }
    // The sides start two rows down and stop above the bottom row, so no corner pixel is inverted
    // twice. For (0,0,6,5), the sides get only row 2.
    for (int y = rect->top + 2; y < rect->bottom - 1; y += 2) {
        p->fillRect(rect->left, y, 1, 1, Qt::black);
        p->fillRect(rect->right - 1, y, 1, 1, Qt::black);
    }
    return true;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !dc->Target())
        return CLR_INVALID;
    QPoint d = dc->ToDevice(x, y);
    // A memory context without a clip of its own clips to its bitmap: no region to build.
    const bool inside = dc->memory && !dc->state.hasUserClip ? dc->Target()->rect().contains(d) : dc->Clip().contains(d);
    if (!inside)
        return CLR_INVALID;
    if (dc->painter && !dc->Target()->isDetached())
        dc->EndPainter();
    // Written as an opaque pixel.
    dc->Target()->setPixel(d, ToQColor(colour).rgb());
    return colour & 0x00FFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !dc->Target())
        return CLR_INVALID;
    QPoint d = dc->ToDevice(x, y);
    // Pixels outside the image or the clip read as CLR_INVALID.
    if (!dc->Target()->rect().contains(d) || !dc->Clip().contains(d))
        return CLR_INVALID;
    return FromQRgb(dc->Target()->pixel(d));
}

bool DrawEdge(HDC hdc, RECT* rect, uint32_t edge, uint32_t flags)
{
    if (!rect)
        return false;
    COLORREF light = GetSysColor(COLOR_3DLIGHT), hilight = GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    RECT r = *rect;
    // Draws the chosen sides one pixel wide, then moves those sides in, so the next ring or the
    // middle fill lies inside.
    auto ring = [&](COLORREF topLeft, COLORREF bottomRight) {
        HBRUSH tl = CreateSolidBrush(topLeft), br = CreateSolidBrush(bottomRight);
        RECT a;
        if (flags & BF_TOP) {
            a = RECT{r.left, r.top, r.right, r.top + 1};
            FillRect(hdc, &a, tl);
        }
        if (flags & BF_LEFT) {
            a = RECT{r.left, r.top, r.left + 1, r.bottom};
            FillRect(hdc, &a, tl);
        }
        if (flags & BF_BOTTOM) {
            a = RECT{r.left, r.bottom - 1, r.right, r.bottom};
            FillRect(hdc, &a, br);
        }
        if (flags & BF_RIGHT) {
            a = RECT{r.right - 1, r.top, r.right, r.bottom};
            FillRect(hdc, &a, br);
        }
        DeleteObject(tl);
        DeleteObject(br);
        if (flags & BF_LEFT)
            r.left++;
        if (flags & BF_TOP)
            r.top++;
        if (flags & BF_RIGHT)
            r.right--;
        if (flags & BF_BOTTOM)
            r.bottom--;
    };
    // A raised bit wins over a sunken one on the same ring. EDGE_RAISED on all four sides of
    // (0,0,10,10) draws two rings and leaves (2,2,8,8).
    if (edge & BDR_RAISEDOUTER)
        ring(light, dark);
    else if (edge & BDR_SUNKENOUTER)
        ring(shadow, hilight);
    if (edge & BDR_RAISEDINNER)
        ring(hilight, shadow);
    else if (edge & BDR_SUNKENINNER)
        ring(dark, light);
    // The middle fill and the rectangle written back both use what is left after the rings.
    if (flags & BF_MIDDLE)
        FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        *rect = r;
    return true;
}

bool DrawFrameControl(HDC hdc, RECT* rect, uint32_t type, uint32_t state)
{
    // Only buttons are drawn; the caller's rectangle is never changed.
    if (!rect || type != DFC_BUTTON)
        return false;
    RECT r = *rect;
    // Flat: a shadow frame, then the face one pixel in.
    if (state & DFCS_FLAT) {
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        r.left++;
        r.top++;
        r.right--;
        r.bottom--;
        FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        return true;
    }
    if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
        // Pressed: a dark frame and a sunken ring.
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
        r.left++;
        r.top++;
        r.right--;
        r.bottom--;
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        r.left++;
        r.top++;
        r.right--;
        r.bottom--;
        FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        return true;
    }
    // Raised: the two-ring raised edge, filled with the face colour.
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    return true;
}

namespace {

// A plain SRCCOPY into a context: row by row within each rectangle of the clip.
bool CopyRows(DeviceContext* d, QPoint at, const QImage& piece)
{
    // Returns false when the formats differ, so BitBlt falls back to the painter.
    QImage* target = d->Target();
    if (!target || target->isNull() || piece.format() != target->format() || piece.depth() % 8 != 0)
        return false;
    const QRegion clip = d->Clip() & QRect(at, piece.size());
    // An empty intersection succeeds with nothing copied.
    if (clip.isEmpty())
        return true;
    // A bitmap shared with a copy would be copied by this write, away from the kept painter.
    if (d->painter && !target->isDetached())
        d->EndPainter();
    return CopyImageRows(*target, at, piece, clip);
}

}  // namespace

bool BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int srcX, int srcY, uint32_t rop)
{
    DeviceContext* d = LookupDC(dest);
    if (!d || cx <= 0 || cy <= 0)
        return false;
    // These operations need no source, so the source handle is not looked up.
    if (rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS)
        return PatBlt(dest, x, y, cx, cy, rop);
    DeviceContext* s = LookupDC(src);
    if (!s || !s->Target())
        return false;
    // The source position in its own device pixels.
    QPoint so = s->ToDevice(srcX, srcY);
    // A copy, so that a context may copy onto itself.
    QImage piece = s->Target()->copy(QRect(so, QSize(cx, cy)));
    // A plain copy goes row by row first; the painter handles formats that differ and the other
    // raster operations.
    if (rop == SRCCOPY && CopyRows(d, d->ToDevice(x, y), piece))
        return true;
    DcPainter p(d);
    if (!p.ok())
        return true;
    switch (rop) {
    case SRCCOPY:
        p.SetComposition(QPainter::CompositionMode_Source);
        break;
    // These three are matched by value, and any other raster operation fails without drawing.
    case 0x008800C6:  // SRCAND
        p.SetComposition(QPainter::RasterOp_SourceAndDestination);
        break;
    case 0x00EE0086:  // SRCPAINT
        p.SetComposition(QPainter::RasterOp_SourceOrDestination);
        break;
    case 0x00660046:  // SRCINVERT
        p.SetComposition(QPainter::RasterOp_SourceXorDestination);
        break;
    default:
        return false;
    }
    // Logical coordinates, since the painter is already translated.
    p->drawImage(QPoint(x, y), piece);
    return true;
}

bool TransparentBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int srcX, int srcY, int srcCx, int srcCy,
                    COLORREF transparent)
{
    DeviceContext* d = LookupDC(dest);
    DeviceContext* s = LookupDC(src);
    // No stretching: the source size must equal the destination size.
    if (!d || !s || !s->Target() || cx <= 0 || cy <= 0 || srcCx != cx || srcCy != cy)
        return false;
    QPoint so = s->ToDevice(srcX, srcY);
    // Premultiplied ARGB lets a zeroed pixel be fully transparent for source-over.
    QImage piece = s->Target()->copy(QRect(so, QSize(cx, cy))).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // For example, RGB(255,0,255) becomes the key 0xFFFF00FF.
    QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
    for (int row = 0; row < piece.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(piece.scanLine(row));
        for (int col = 0; col < piece.width(); ++col)
            if ((line[col] | 0xFF000000u) == key)
                line[col] = 0;  // fully transparent: the destination shows
    }
    DcPainter p(d);
    if (!p.ok())
        return true;
    p.SetComposition(QPainter::CompositionMode_SourceOver);
    p->drawImage(QPoint(x, y), piece);
    return true;
}

bool PatBlt(HDC hdc, int x, int y, int cx, int cy, uint32_t rop)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return false;
    QColor c;
    if (rop == BLACKNESS)
        c = Qt::black;
    else if (rop == WHITENESS)
        c = Qt::white;
    else if (rop == PATCOPY && dc->state.brush && !dc->state.brush->hollow)
        c = ToQColor(dc->state.brush->Colour());
    else
        return rop == PATCOPY;
    DcPainter p(dc);
    if (p.ok())
        p->fillRect(QRect(x, y, cx, cy).normalized(), c);
    return true;
}

namespace plat::backend {

bool PolylineByToolkit(HDC hdc, const POINT* pts, int count)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || !pts || count < 2)
        return false;
    // Always the painter, whatever the pen, so tests can compare its pixels with the stepped
    // path's.
    return PainterPolyline(dc, ToQPolygon(pts, count));
}

bool LineByToolkit(HDC hdc, POINT from, POINT to)
{
    DeviceContext* dc = LookupDC(hdc);
    if (!dc)
        return false;
    // Goes to the painter even for one-pixel pens, and leaves the current position alone.
    return PainterLine(dc, QPoint(from.x, from.y), QPoint(to.x, to.y));
}

}  // namespace plat::backend
