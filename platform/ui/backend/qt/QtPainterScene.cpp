// The scene's primitives are turned into the painter's own types when they are added; drawing
// hands them to one kept painter, setting a pen, brush or font only when it changes, aliased as
// the program draws.
#include "platform/ui/backend/PainterScene.h"

#include <QPolygon>

#include <algorithm>

#include "platform/ui/backend/qt/QtGdi.h"

namespace plat::backend {

namespace {

enum class Kind { Polyline, Polygon, Points, Text };

// Indices point into the scene's pen, brush and font lists. Polyline, Points and Text always carry
// a pen index; Polygon carries NoPen when it has no outline.
struct Primitive {
    Kind kind;
    int pen;    // index into the pens; -1: none
    int brush;  // index into the brushes (polygons)
    int font;   // index into the fonts (texts)
    QPolygon points;
    QPoint at;
    QString text;
};

}  // namespace

// The painter stays begun on the image between Draw calls and ends only in the destructor.
struct PainterScene::Impl {
    QImage image;
    QColor background;
    QPainter painter;
    std::vector<QPen> pens;
    std::vector<QBrush> brushes;
    std::vector<QFont> fonts;
    std::vector<Primitive> primitives;

    // Each pen, brush and font once: a primitive refers to it by its place.
    template <class T>
    static int IndexOf(std::vector<T>& list, const T& item)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == item)
                return static_cast<int>(i);
        list.push_back(item);
        return static_cast<int>(list.size()) - 1;
    }
    int PenIndex(const QPen& pen) { return IndexOf(pens, pen); }
    int BrushIndex(const QBrush& brush) { return IndexOf(brushes, brush); }
    int FontIndex(const QFont& font) { return IndexOf(fonts, font); }
};

namespace {

QPen ToPainterPen(const PainterScene::Pen& pen)
{
    QPen q(qt::ToQColor(pen.colour));
    // Widths below 1 are drawn as 1 pixel.
    q.setWidth(std::max(pen.width, 1));
    q.setCapStyle(pen.round ? Qt::RoundCap : Qt::FlatCap);
    q.setJoinStyle(pen.round ? Qt::RoundJoin : Qt::MiterJoin);
    if (pen.dashed)
        q.setDashPattern({18, 6});  // GDI's dash, in pixels
    return q;
}

QPolygon ToPolygon(const std::vector<POINT>& points)
{
    QPolygon polygon(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        polygon[static_cast<int>(i)] = QPoint(points[i].x, points[i].y);
    return polygon;
}

}  // namespace

// The image pixels stay unset until the first Draw fills the background.
PainterScene::PainterScene(int width, int height, COLORREF background) : m(std::make_unique<Impl>())
{
    m->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    m->background = qt::ToQColor(background);
}

PainterScene::~PainterScene()
{
    if (m->painter.isActive())
        m->painter.end();
}

void PainterScene::AddPolyline(const std::vector<POINT>& points, const Pen& pen)
{
    m->primitives.push_back(Primitive{Kind::Polyline, m->PenIndex(ToPainterPen(pen)), -1, -1, ToPolygon(points), {}, {}});
}

void PainterScene::AddPolygon(const std::vector<POINT>& points, COLORREF fill, const Pen* outline)
{
    // Without an outline the polygon gets the NoPen entry and is only filled.
    const int pen = m->PenIndex(outline ? ToPainterPen(*outline) : QPen(Qt::NoPen));
    m->primitives.push_back(
        Primitive{Kind::Polygon, pen, m->BrushIndex(QBrush(qt::ToQColor(fill))), -1, ToPolygon(points), {}, {}});
}

void PainterScene::AddPoints(const std::vector<POINT>& points, COLORREF colour)
{
    QPen pen(qt::ToQColor(colour));
    pen.setWidth(1);
    m->primitives.push_back(Primitive{Kind::Points, m->PenIndex(pen), -1, -1, ToPolygon(points), {}, {}});
}

void PainterScene::AddText(int x, int y, const std::string& text, HFONT font, COLORREF colour)
{
    auto record = qt::LookupAs<qt::Font>(font, OBJ_FONT);
    // An unknown font handle, or one that cannot resolve yet, drops the text without adding
    // anything.
    const qt::FontMetrics* metrics = record ? qt::Resolve(*record) : nullptr;
    if (!metrics)
        return;
    m->primitives.push_back(Primitive{Kind::Text, m->PenIndex(QPen(qt::ToQColor(colour))), -1,
                                      m->FontIndex(metrics->Make()), {}, QPoint(x, y + metrics->tm.tmAscent),
                                      qt::ToQString(text, metrics->symbolMap)});
}

int PainterScene::Primitives() const
{
    return static_cast<int>(m->primitives.size());
}

// Repaints the whole image on each call: the background first, then the primitives in the order
// added. If the painter cannot begin, nothing is drawn.
void PainterScene::Draw()
{
    QPainter& p = m->painter;
    if (!p.isActive()) {
        if (!p.begin(&m->image))
            return;
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.fillRect(m->image.rect(), m->background);
    // The last-set indices start at -1 on every call, so the first primitive always sets its pen,
    // and the first polygon and first text set their brush and font.
    int pen = -1;
    int brush = -1;
    int font = -1;
    for (const Primitive& d : m->primitives) {
        if (d.pen != pen) {
            pen = d.pen;
            p.setPen(m->pens[static_cast<size_t>(pen)]);
        }
        switch (d.kind) {
        case Kind::Polyline:
            p.drawPolyline(d.points);
            break;
        case Kind::Polygon:
            if (d.brush != brush) {
                brush = d.brush;
                p.setBrush(m->brushes[static_cast<size_t>(brush)]);
            }
            // Winding fill paints areas where the outline overlaps itself instead of leaving them
            // as holes.
            p.drawPolygon(d.points, Qt::WindingFill);
            break;
        case Kind::Points:
            p.drawPoints(d.points);
            break;
        case Kind::Text:
            if (d.font != font) {
                font = d.font;
                p.setFont(m->fonts[static_cast<size_t>(font)]);
            }
            p.drawText(d.at, d.text);
            break;
        }
    }
}

}  // namespace plat::backend
