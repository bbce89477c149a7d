#pragma once
// Inside the Qt backend: the records behind GDI handles and device contexts. A handle is the
// address of its record; a table of live records makes a stale handle harmless.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/CDC.h"
#include "platform/ui/CGdiObject.h"
#include "platform/ui/GdiAccess.h"
#include "platform/ui/WinGdi.h"
#include "platform/ui/backend/Backend.h"

namespace plat::backend {
struct Surface {
    QImage image;
};
}  // namespace plat::backend

namespace plat::qt {

inline QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline COLORREF FromQRgb(QRgb q)
{
    return RGB(qRed(q), qGreen(q), qBlue(q));
}

struct Object {
    explicit Object(uint32_t t) : type(t) {}
    virtual ~Object() = default;
    const uint32_t type;
    bool stock = false;
    CGdiObject* attached = nullptr;  // guarded by the table's lock
    std::unique_ptr<CGdiObject> standIn;
};

struct Pen : Object {
    Pen() : Object(OBJ_PEN) {}
    uint32_t style = PS_SOLID;  // with the PS_GEOMETRIC, cap and join bits
    int width = 1;
    COLORREF colour = 0;
    std::vector<qreal> userDashes;
};

struct Brush : Object {
    Brush() : Object(OBJ_BRUSH) {}
    bool hollow = false;
    COLORREF colour = 0;
    int sysColour = -1;  // a system-colour brush paints the colour as it is now
    COLORREF Colour() const { return sysColour >= 0 ? GetSysColor(sysColour) : colour; }
};

struct FontMetrics {
    // A QFont is not for two threads at once: each use makes its own from this description.
    QString family;
    int pixelSize = 12;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int stretch = 0;
    QFont Make() const;
    TEXTMETRIC tm;
    bool symbolMap = false;  // Wingdings: the character codes are looked up in a table
    std::string face;
};

struct Font : Object {
    Font() : Object(OBJ_FONT) {}
    LOGFONT log;
    std::mutex mutex;
    bool resolved = false;
    FontMetrics metrics;
};

struct Bitmap : Object {
    Bitmap() : Object(OBJ_BITMAP) {}
    QImage image;
    void* selectedIn = nullptr;  // the memory context it is selected into; guarded by the table's lock
};

struct Region : Object {
    Region() : Object(OBJ_REGION) {}
    QRegion region;
};

// The table of live GDI objects.
HGDIOBJ Register(std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(HGDIOBJ h);
template <class T>
std::shared_ptr<T> LookupAs(HGDIOBJ h, uint32_t type)
{
    auto o = Lookup(h);
    return (o && o->type == type) ? std::static_pointer_cast<T>(o) : nullptr;
}
std::shared_ptr<Object> Stock(int index);
std::shared_ptr<Bitmap> DefaultBitmap();
std::mutex& TableMutex();

// Fonts: what a LOGFONT comes to with the fonts at hand.
const FontMetrics* Resolve(Font& font);
QString ToQString(const std::string& utf8, bool symbolMap);

struct DcState {
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    uint32_t textAlign = TA_LEFT | TA_TOP;
    int polyFill = ALTERNATE;
    int rop2 = R2_COPYPEN;
    QPoint position;
    QPoint viewport;
    bool hasUserClip = false;
    QRegion userClip;  // device coordinates of the target
};

struct DeviceContext {
    bool memory = false;
    std::shared_ptr<Bitmap> bitmap;          // memory contexts
    backend::Surface* surface = nullptr;     // window contexts
    QPoint origin;                           // of the window area on the surface
    QRegion baseClip;                        // surface coordinates; window contexts only
    DcState state;
    std::vector<DcState> saved;
    CDC* attached = nullptr;
    std::unique_ptr<CDC> standIn;
    // A memory context keeps one painter open on its bitmap between primitives: opening a
    // painter costs more than drawing a small shape. It is ended before the bitmap changes, the
    // context goes, or the pixels are written directly. The thread that owns the context's
    // drawing uses it; the draw-state handshake orders the map's two threads.
    // What the kept painter was last given is remembered, so that a primitive sets only what
    // changed: saving and restoring the painter's state around each one costs more than the
    // shape. Unknown (after begin, or after a primitive narrowed the clip) forces the next set.
    std::unique_ptr<QPainter> painter;
    QImage* painterTarget = nullptr;
    bool painterClipKnown = false;
    QRegion painterClip;
    QPoint painterOffset;
    bool painterOffsetKnown = false;
    int painterMode = -1;                    // a QPainter::CompositionMode
    std::shared_ptr<const Pen> painterPen;   // the pen the painter's QPen was made of; null: unknown
    std::shared_ptr<const Brush> painterBrush;
    COLORREF painterBrushColour = CLR_INVALID;
    void EndPainter();
    ~DeviceContext() { EndPainter(); }

    QImage* Target() { return memory ? (bitmap ? &bitmap->image : nullptr) : (surface ? &surface->image : nullptr); }
    QRegion Clip();                          // in target device coordinates
    QPoint ToDevice(int x, int y) const { return origin + state.viewport + QPoint(x, y); }
};

DeviceContext* LookupDC(HDC h);

// Copies an image of the target's format into it at a point, row by row within the clip (target
// pixels). Qt's painter hands large images to its own worker threads: a plain copy gains nothing
// from them and would leave our images written by threads that are not the caller's. False when
// the formats differ.
bool CopyImageRows(QImage& target, QPoint at, const QImage& piece, const QRegion& clip);
HDC RegisterDC(std::unique_ptr<DeviceContext> dc);

// A painter on the context's target with its clip, origin and raster operation; check ok.
class DcPainter {
public:
    explicit DcPainter(DeviceContext* dc);
    ~DcPainter();
    DcPainter(const DcPainter&) = delete;
    DcPainter& operator=(const DcPainter&) = delete;
    bool ok() const { return m_ok; }
    QPainter& p() { return *m_active; }
    QPainter* operator->() { return m_active; }

    // The painter's state goes through these, so that the context's kept painter is given only
    // what changed. Drawing calls go straight to the painter.
    void SetPen(const std::shared_ptr<Pen>& pen);
    void SetPen(const QPen& pen);
    void SetBrush(const std::shared_ptr<Brush>& brush);
    void SetComposition(QPainter::CompositionMode mode);
    void IntersectClip(const QRect& logical);

private:
    QPainter m_painter;
    QPainter* m_active = &m_painter;
    DeviceContext* m_dc = nullptr;  // set for the context's kept painter
    bool m_ok = false;
};

QPen ToQPen(const Pen* pen);
QBrush ToQBrush(const Brush* brush);

}  // namespace plat::qt
