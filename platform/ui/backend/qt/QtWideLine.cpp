// The toolkit strokes a wide polyline by building the outline of each side (the offset lines
// joined at the corners, flat caps across the ends) and filling it with its scan converter. The
// same outline, built with the same arithmetic, filled by the same rules (corners on a 1/64
// grid, rows sampled at their centres, edges stepped in 16.16 fixed point), sets the same
// pixels at a fraction of the cost. A single line has a rule of its own, followed here too.
#include "platform/ui/backend/qt/QtWideLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace plat::qt {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

struct Line {
    Point p1;
    Point p2;
    double dx() const { return p2.x - p1.x; }
    double dy() const { return p2.y - p1.y; }
    double Length() const { return std::hypot(dx(), dy()); }
    Line WithLength(double length) const
    {
        Line l = *this;
        const double now = Length();
        if (now > 0.0)
            l.p2 = Point{p1.x + length * (dx() / now), p1.y + length * (dy() / now)};
        return l;
    }
    Line Moved(double byX, double byY) const { return Line{{p1.x + byX, p1.y + byY}, {p2.x + byX, p2.y + byY}}; }
    // Degrees counter-clockwise from the x axis on a screen whose y runs down, 0 to 360.
    double Angle() const
    {
        const double theta = std::atan2(-dy(), dx()) * 360.0 / (2.0 * kPi);
        const double normalized = theta < 0.0 ? theta + 360.0 : theta;
        return FuzzyEqual(normalized, 360.0) ? 0.0 : normalized;
    }
    double AngleTo(const Line& other) const
    {
        if (IsNull() || other.IsNull())
            return 0.0;
        const double delta = other.Angle() - Angle();
        const double normalized = delta < 0.0 ? delta + 360.0 : delta;
        return FuzzyEqual(normalized, 360.0) ? 0.0 : normalized;
    }
    bool IsNull() const { return FuzzyEqual(p1.x, p2.x) && FuzzyEqual(p1.y, p2.y); }
    static bool FuzzyEqual(double a, double b) { return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b)); }
};

// Whether the turn from one line to another, counter-clockwise on a screen whose y runs up, is
// more than a right angle, as the toolkit decides it from the difference of their two angles.
// Where the signs of the dot and cross products leave no doubt they give the answer; near a
// right angle, or a line of no length, the angles themselves do.
bool BeyondRightAngle(const Line& from, const Line& to)
{
    const double fx = from.dx(), fy = from.dy(), tx = to.dx(), ty = to.dy();
    const double dot = fx * tx + fy * ty;
    const double cross = fy * tx - fx * ty;
    const double doubt = 1e-6 * (std::fabs(fx) + std::fabs(fy)) * (std::fabs(tx) + std::fabs(ty));
    if (doubt > 0.0) {
        if (dot < -doubt)
            return true;  // between 90 and 270 degrees
        if (dot > doubt && cross > doubt)
            return false;  // below 90
        if (dot > doubt && cross < -doubt)
            return true;  // above 270
    }
    const double angle = from.AngleTo(to);
    return angle > 90.0 && !Line::FuzzyEqual(angle, 90.0);
}

enum class Crossing { None, Bounded, Unbounded };

Crossing Intersect(const Line& a, const Line& b, Point& at)
{
    const Point av{a.p2.x - a.p1.x, a.p2.y - a.p1.y};
    const Point bv{b.p1.x - b.p2.x, b.p1.y - b.p2.y};
    const double denominator = av.y * bv.x - av.x * bv.y;
    if (denominator == 0.0 || !std::isfinite(denominator))
        return Crossing::None;
    const Point cv{a.p1.x - b.p1.x, a.p1.y - b.p1.y};
    const double reciprocal = 1.0 / denominator;
    const double na = (bv.y * cv.x - bv.x * cv.y) * reciprocal;
    at = Point{a.p1.x + av.x * na, a.p1.y + av.y * na};
    if (na < 0.0 || na > 1.0)
        return Crossing::Unbounded;
    const double nb = (av.x * cv.y - av.y * cv.x) * reciprocal;
    return (nb < 0.0 || nb > 1.0) ? Crossing::Unbounded : Crossing::Bounded;
}

// The outline of the stroke: subpaths of corner points, each closed by the fill.
struct Outline {
    std::vector<Point> points;
    std::vector<size_t> starts;
    void Clear()
    {
        points.clear();
        starts.clear();
    }
};

// The toolkit's stroker for flat caps and mitred joins, with its miter limit of twice the pen's
// width measured from the end of the offset line.
class Stroker {
public:
    Stroker(Outline& outline, double width) : m_outline(outline), m_width(width) {}

    void Stroke(const Point* points, int count)
    {
        if (count < 2)
            return;
        Line forwardStart;
        Line backwardStart;
        Side(points, count, true, false, forwardStart);
        Side(points, count, false, true, backwardStart);
        JoinPoints(points[0], forwardStart, false);
    }

private:
    void MoveTo(const Point& p)
    {
        m_outline.starts.push_back(m_outline.points.size());
        m_outline.points.push_back(p);
        m_back2 = m_back1;
        m_back1 = p;
    }
    void LineTo(const Point& p)
    {
        m_outline.points.push_back(p);
        m_back2 = m_back1;
        m_back1 = p;
    }

    // One side of the polyline, forwards along the left offset or backwards along the right.
    // A polyline is always stroked open, so its ends get caps even where they meet.
    void Side(const Point* points, int count, bool forward, bool capFirst, Line& startTangent)
    {
        auto at = [&](int i) { return forward ? points[i] : points[count - 1 - i]; };
        Point previous = at(0);
        bool first = true;
        const double offset = m_width / 2.0;
        for (int i = 1; i < count; ++i) {
            const Point next = at(i);
            Line line{previous, next};
            if (line.p1 == line.p2)
                continue;
            const Line normal = Line{line.p1, {line.p1.x + line.dy(), line.p1.y - line.dx()}}.WithLength(offset);
            line = line.Moved(normal.dx(), normal.dy());
            if (first) {
                if (capFirst)
                    JoinPoints(previous, line, false);
                else
                    MoveTo(line.p1);
                startTangent = line;
                first = false;
            } else {
                JoinPoints(previous, line, true);
            }
            LineTo(line.p2);
            previous = next;
        }
    }

    // From the end of the last offset line to the start of the next: a flat cap, or a join.
    void JoinPoints(const Point& focal, const Line& next, bool mitre)
    {
        if (Line::FuzzyEqual(m_back1.x, next.p1.x) && Line::FuzzyEqual(m_back1.y, next.p1.y))
            return;
        const Line previous{m_back2, m_back1};
        Point crossing;
        const Crossing type = Intersect(previous, next, crossing);
        // On the inside of a turn (and for a cap that folds back) the outline runs through the
        // corner itself.
        if (type == Crossing::Bounded || BeyondRightAngle(Line{previous.p2, next.p1}, previous)) {
            LineTo(focal);
            LineTo(next.p1);
            return;
        }
        if (!mitre) {
            LineTo(next.p1);
            return;
        }
        const double limit = m_width * kMiterLimit;
        if (type == Crossing::None || Line{m_back1, crossing}.Length() > limit) {
            // Too sharp for the whole mitre: it is cut where it would reach past the limit
            // along either line.
            const Line a = previous.WithLength(limit).Moved(previous.dx(), previous.dy());
            Line b = next.WithLength(limit);
            b = b.Moved(-b.dx(), -b.dy());
            LineTo(a.p2);
            LineTo(b.p1);
            LineTo(next.p1);
        } else {
            LineTo(crossing);
            LineTo(next.p1);
        }
    }

    static constexpr double kMiterLimit = 2.0;
    Outline& m_outline;
    double m_width;
    Point m_back1;
    Point m_back2;
};

struct Edge {
    int64_t x;   // 16.16, at the row's centre
    int64_t dx;  // per row
    int top;
    int bottom;
    int winding;
};

struct Cut {
    int x;
    int winding;
};

// A corner on the scan converter's grid of 1/64 pixel.
struct Fixed26Dot6 {
    int64_t x;
    int64_t y;
};

struct ScanBuffers {
    Outline outline;
    std::vector<Fixed26Dot6> fixed;
    std::vector<Edge> edges;
    std::vector<Edge> sorted;
    std::vector<int> rowStarts;
    std::vector<Edge*> active;
    std::vector<Cut> cuts;
    std::vector<Point> points;
};

// The draw thread strokes a few hundred outlines a frame: the buffers are kept.
ScanBuffers& Buffers()
{
    thread_local ScanBuffers buffers;
    return buffers;
}

int64_t To26Dot6(double v)
{
    // Rounded to the nearest 1/64: the floor of v x 64 + 0.5, by truncation where it is exact.
    const double scaled = v * 64.0 + 0.5;
    if (!(scaled > -1e15 && scaled < 1e15))
        return static_cast<int64_t>(std::floor(scaled));
    const int64_t whole = static_cast<int64_t>(scaled);
    return static_cast<double>(whole) > scaled ? whole - 1 : whole;
}

// The scan converter's edge: rows whose centre lies from a (exclusive at a tie) to b
// (inclusive), x at each row's centre in 16.16 stepped by the slope.
void AddEdge(std::vector<Edge>& edges, const Fixed26Dot6& from, const Fixed26Dot6& to, const QRect& clip)
{
    int64_t ax = from.x, ay = from.y;
    int64_t bx = to.x, by = to.y;
    int winding = 1;
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
        winding = -1;
    }
    const int top = std::max(clip.top(), static_cast<int>((ay + 32) >> 6));
    const int bottom = std::min(clip.bottom(), static_cast<int>((by - 32) >> 6));
    if (top > bottom)
        return;
    const int64_t start = 32768 + ax * 1024;
    if (bx == ax) {
        edges.push_back(Edge{start, 0, top, bottom, winding});
        return;
    }
    const double slope = static_cast<double>(bx - ax) / static_cast<double>(by - ay);
    const int64_t slopeFixed = static_cast<int64_t>(slope * 65536.0);
    const int64_t x = start + ((slopeFixed * ((static_cast<int64_t>(top) << 16) + 32768 - ay * 1024)) >> 16);
    edges.push_back(Edge{x, slopeFixed, top, bottom, winding});
}

// Non-zero winding fill of the outline, spans from the floor of each crossing.
void FillOutline(ScanBuffers& b, QImage& image, const QRect& clip, QRgb colour)
{
    const Outline& outline = b.outline;
    b.fixed.resize(outline.points.size());
    for (size_t i = 0; i < outline.points.size(); ++i)
        b.fixed[i] = Fixed26Dot6{To26Dot6(outline.points[i].x), To26Dot6(outline.points[i].y)};
    b.edges.clear();
    for (size_t s = 0; s < outline.starts.size(); ++s) {
        const size_t begin = outline.starts[s];
        const size_t end = s + 1 < outline.starts.size() ? outline.starts[s + 1] : outline.points.size();
        for (size_t i = begin; i + 1 < end; ++i)
            AddEdge(b.edges, b.fixed[i], b.fixed[i + 1], clip);
        const Fixed26Dot6& first = b.fixed[begin];
        const Fixed26Dot6& last = b.fixed[end - 1];
        if (first.x != last.x || first.y != last.y)
            AddEdge(b.edges, last, first, clip);
    }
    if (b.edges.empty())
        return;
    // In order of their first rows: a count per row, the rows' places, then the edges.
    int first = b.edges.front().top;
    int last = first;
    for (const Edge& e : b.edges) {
        first = std::min(first, e.top);
        last = std::max(last, e.top);
    }
    b.rowStarts.assign(static_cast<size_t>(last - first + 2), 0);
    for (const Edge& e : b.edges)
        ++b.rowStarts[static_cast<size_t>(e.top - first + 1)];
    for (size_t r = 1; r < b.rowStarts.size(); ++r)
        b.rowStarts[r] += b.rowStarts[r - 1];
    b.sorted.resize(b.edges.size());
    for (const Edge& e : b.edges)
        b.sorted[static_cast<size_t>(b.rowStarts[static_cast<size_t>(e.top - first)]++)] = e;
    b.edges.swap(b.sorted);
    const int64_t leftFixed = static_cast<int64_t>(clip.left()) << 16;
    const int64_t rightFixed = static_cast<int64_t>(clip.right() + 1) << 16;
    b.active.clear();
    size_t next = 0;
    for (int y = b.edges.front().top; next < b.edges.size() || !b.active.empty(); ++y) {
        while (next < b.edges.size() && b.edges[next].top == y)
            b.active.push_back(&b.edges[next++]);
        b.cuts.clear();
        for (size_t i = 0; i < b.active.size();) {
            Edge* e = b.active[i];
            b.cuts.push_back(Cut{static_cast<int>(std::clamp(e->x, leftFixed, rightFixed) >> 16), e->winding});
            if (e->bottom == y) {
                b.active[i] = b.active.back();
                b.active.pop_back();
            } else {
                e->x += e->dx;
                ++i;
            }
        }
        // A small outline's row crosses many short edges in no order. Crossings at one x fill
        // nothing between them, so their own order does not matter.
        std::sort(b.cuts.begin(), b.cuts.end(), [](const Cut& l, const Cut& r) { return l.x < r.x; });
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        int winding = 0;
        int x = 0;
        for (const Cut& c : b.cuts) {
            if (winding != 0 && c.x > x)
                std::fill(row + x, row + c.x, colour);
            x = c.x;
            winding += c.winding;
        }
    }
}

int64_t ToFixed(double v)
{
    const double scaled = v * 65536.0;
    if (scaled > static_cast<double>(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    if (scaled < static_cast<double>(std::numeric_limits<int64_t>::min()))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(scaled);
}

double SafeDivide(double x, double y)
{
    if (y == 0.0)
        return x > 0.0 ? 1e20 : -1e20;
    return x / y;
}

bool Same26Dot6(double a, double b)
{
    return static_cast<int>((b - a) * 64.0) == 0;
}

void Span(QImage& image, int y, int x1, int x2, QRgb colour)
{
    if (x2 >= x1)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + x1, x2 - x1 + 1, colour);
}

}  // namespace

bool StepWidePolyline(QImage& image, const QRect& clip, const QPoint* points, int count, int width, QRgb colour)
{
    const QRect box = clip & image.rect();
    if (count < 2 || box.isEmpty())
        return true;
    // Far beyond the bitmap the fixed-point steps would overflow: the toolkit clips such lines.
    constexpr int kReach = 1 << 20;
    for (int i = 0; i < count; ++i)
        if (std::abs(points[i].x()) > kReach || std::abs(points[i].y()) > kReach)
            return false;
    ScanBuffers& b = Buffers();
    b.points.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        b.points[static_cast<size_t>(i)] = Point{static_cast<double>(points[i].x()), static_cast<double>(points[i].y())};
    b.outline.Clear();
    Stroker(b.outline, width).Stroke(b.points.data(), count);
    FillOutline(b, image, box, colour);
    return true;
}

bool StepWideLine(QImage& image, const QRect& clip, QPoint from, QPoint to, int penWidth, QRgb colour)
{
    const QRect box = clip & image.rect();
    if (from == to || box.isEmpty())
        return true;
    Point pa{static_cast<double>(from.x()), static_cast<double>(from.y())};
    Point pb{static_cast<double>(to.x()), static_cast<double>(to.y())};
    // The width is carried relative to the line's length, as the toolkit carries it.
    double width = penWidth / std::hypot(pb.x - pa.x, pb.y - pa.y);
    const double reachX = std::fabs(pb.y - pa.y) * width * 0.5;
    const double reachY = std::fabs(pb.x - pa.x) * width * 0.5;
    auto inside = [&](const Point& p) {
        return p.x >= box.left() - reachX && p.x <= box.right() + 1 + reachX && p.y >= box.top() - reachY &&
               p.y <= box.bottom() + 1 + reachY;
    };
    if (!inside(pa) || !inside(pb))
        return false;
    if (Same26Dot6(pa.y, pb.y)) {
        // Level: turned on end, its length becoming its width.
        const double x = (pa.x + pb.x) * 0.5;
        const double dx = std::fabs(pb.x - pa.x) * 0.5;
        const double dy = width * dx;
        pa = Point{x, pa.y - dy};
        pb = Point{x, pb.y + dy};
        width = 1.0 / width;
    }
    if (Same26Dot6(pa.x, pb.x)) {
        if (pa.y > pb.y)
            std::swap(pa, pb);
        const double half = 0.5 * width * (pb.y - pa.y);
        const double left = std::clamp(pa.x - half, static_cast<double>(box.left()), static_cast<double>(box.right() + 1));
        const double right = std::clamp(pa.x + half, static_cast<double>(box.left()), static_cast<double>(box.right() + 1));
        pa.y = std::clamp(pa.y, static_cast<double>(box.top()), static_cast<double>(box.bottom() + 1));
        pb.y = std::clamp(pb.y, static_cast<double>(box.top()), static_cast<double>(box.bottom() + 1));
        if (Same26Dot6(left, right) || Same26Dot6(pa.y, pb.y))
            return true;
        const int top = static_cast<int>(pa.y + 0.5);
        const int bottom = pb.y < 0.5 ? -1 : static_cast<int>(pb.y - 0.5);
        const int x1 = static_cast<int>(left + 0.5);
        const int x2 = right < 0.5 ? -1 : static_cast<int>(right - 0.5);
        for (int y = top; y <= bottom; ++y)
            Span(image, y, x1, x2, colour);
        return true;
    }
    // A slanted line: the four corners of its rectangle on the 1/64 grid, the rows between the
    // top corner, the side corners and the bottom corner each bounded by two of its sides.
    if (pa.y > pb.y)
        std::swap(pa, pb);
    const Point half{(pb.x - pa.x) * 0.5 * width, (pb.y - pa.y) * 0.5 * width};
    const Point perp{half.y, -half.x};
    Point top, left, right, bottom;
    if (pa.x < pb.x) {
        top = {pa.x + perp.x, pa.y + perp.y};
        left = {pa.x - perp.x, pa.y - perp.y};
        right = {pb.x + perp.x, pb.y + perp.y};
        bottom = {pb.x - perp.x, pb.y - perp.y};
    } else {
        top = {pa.x - perp.x, pa.y - perp.y};
        left = {pb.x - perp.x, pb.y - perp.y};
        right = {pa.x + perp.x, pa.y + perp.y};
        bottom = {pb.x + perp.x, pb.y + perp.y};
    }
    auto snap = [](const Point& p) { return Point{std::floor(p.x * 64.0) / 64.0, std::floor(p.y * 64.0) / 64.0}; };
    top = snap(top);
    bottom = snap(bottom);
    left = snap(left);
    right = snap(right);
    const double topLeftSlope = SafeDivide(left.x - top.x, left.y - top.y);
    const double bottomLeftSlope = SafeDivide(bottom.x - left.x, bottom.y - left.y);
    const double topRightSlope = SafeDivide(right.x - top.x, right.y - top.y);
    const double bottomRightSlope = SafeDivide(bottom.x - right.x, bottom.y - right.y);
    const int64_t topLeftStep = ToFixed(topLeftSlope);
    const int64_t topRightStep = ToFixed(topRightSlope);
    const int64_t bottomLeftStep = ToFixed(bottomLeftSlope);
    const int64_t bottomRightStep = ToFixed(bottomRightSlope);
    const int topRow = static_cast<int>(top.y + 0.5);
    const int leftRow = left.y < 0.5 ? -1 : static_cast<int>(left.y - 0.5);
    const int rightRow = right.y < 0.5 ? -1 : static_cast<int>(right.y - 0.5);
    const int bottomRow = bottom.y < 0.5 ? -1 : static_cast<int>(bottom.y - 0.5);
    int64_t leftA = ToFixed(top.x + 0.5 + (topRow + 0.5 - top.y) * topLeftSlope);
    int64_t leftB = ToFixed(left.x + 0.5 + (leftRow + 1.5 - left.y) * bottomLeftSlope);
    int64_t rightA = ToFixed(top.x - 0.5 + (topRow + 0.5 - top.y) * topRightSlope);
    int64_t rightB = ToFixed(right.x - 0.5 + (rightRow + 1.5 - right.y) * bottomRightSlope);
    int y = topRow;
    auto rows = [&](int last, int64_t& l, int64_t& r, int64_t ls, int64_t rs) {
        const int first = std::min(last + 1, box.top());
        if (y < first) {
            l += ls * (first - y);
            r += rs * (first - y);
            y = first;
        }
        last = std::min(last, box.bottom());
        for (; y <= last; ++y) {
            Span(image, y, std::max(static_cast<int>(l >> 16), box.left()), std::min(static_cast<int>(r >> 16), box.right()),
                 colour);
            l += ls;
            r += rs;
        }
    };
    rows(std::min(leftRow, rightRow), leftA, rightA, topLeftStep, topRightStep);
    rows(rightRow, leftB, rightA, bottomLeftStep, topRightStep);
    rows(leftRow, leftA, rightB, topLeftStep, bottomRightStep);
    rows(bottomRow, leftB, rightB, bottomLeftStep, bottomRightStep);
    return true;
}

}  // namespace plat::qt
