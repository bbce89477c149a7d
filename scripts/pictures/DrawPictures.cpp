// Draws the pictures the program loads by name or id: the map's status pictures (GPS and
// differential fix, laser, transfer drive, network and tracking link); the SETUP, EXIT and BACK faces of the
// pages and the answers of the prompts (YES, NO, ENTER, MAYBE, RETURN, ACCEPT), 87 x 74 like the
// keypad's, by day (light grey, dark ink) and by night (black, dim red and olive, so the cockpit
// stays dark); the on-screen keypad's twenty key faces in both schemes; the start prompt's logo and aircraft; the start-up window's sky; the program's
// icon; the faces of the main frame's tool bar; the arrow and delete glyphs of the on-screen
// keypads, black on white, which the keypads colour for their buttons; the utility library's
// button faces; the setup page's swath-pattern pictures. Each is drawn in a window of its size and saved as PNG.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/CDC.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/testing/UiHarness.h"

namespace {

constexpr int kWidth = 87;
constexpr int kHeight = 74;

struct Scheme {
    COLORREF face;
    COLORREF light;
    COLORREF shadow;
    COLORREF ink;     // the caption
    COLORREF symbol;  // the drawing above it
};

const Scheme kDay{RGB(192, 192, 192), RGB(255, 255, 255), RGB(64, 64, 64), RGB(0, 0, 0), RGB(0, 0, 128)};
const Scheme kNight{RGB(0, 0, 0), RGB(128, 0, 0), RGB(64, 0, 0), RGB(128, 128, 0), RGB(160, 0, 0)};

void Face(CDC& dc, const Scheme& s, int width = kWidth, int height = kHeight)
{
    dc.FillSolidRect(0, 0, width, height, s.face);
    for (int i = 0; i < 3; ++i)
        dc.Draw3dRect(i, i, width - 2 * i, height - 2 * i, s.light, s.shadow);
}

void Text(CDC& dc, COLORREF colour, int height, const char* text, CRect r)
{
    CFont font;
    font.CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colour);
    dc.DrawText(text, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    dc.SelectObject(old);
}

void Caption(CDC& dc, const Scheme& s, const char* text)
{
    Text(dc, s.ink, 18, text, CRect(4, 48, kWidth - 4, kHeight - 5));
}

// A filled polygon in the symbol colour.
void Shape(CDC& dc, const Scheme& s, const std::vector<POINT>& points)
{
    CBrush brush(s.symbol);
    CPen pen(PS_SOLID, 1, s.symbol);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Polygon(points.data(), static_cast<int>(points.size()));
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// A broad stroke through the points in the symbol colour.
void Stroke(CDC& dc, const Scheme& s, const std::vector<POINT>& points, int width)
{
    CPen pen(PS_SOLID, width, s.symbol);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Polyline(points.data(), static_cast<int>(points.size()));
    dc.SelectObject(oldPen);
}

void Tick(CDC& dc, const Scheme& s)
{
    Stroke(dc, s, {{26, 26}, {38, 38}, {62, 12}}, 6);
}

void Cross(CDC& dc, const Scheme& s)
{
    Stroke(dc, s, {{30, 10}, {57, 40}}, 6);
    Stroke(dc, s, {{57, 10}, {30, 40}}, 6);
}

// The ENTER key of the keypad, an arrow to the right.
void RightArrow(CDC& dc, const Scheme& s)
{
    Shape(dc, s, {{20, 21}, {50, 21}, {50, 12}, {66, 26}, {50, 40}, {50, 31}, {20, 31}});
}

// The RETURN key of the keypad, an arrow down and back to the left.
void ReturnArrow(CDC& dc, const Scheme& s)
{
    Stroke(dc, s, {{62, 10}, {62, 30}, {36, 30}}, 6);
    Shape(dc, s, {{24, 30}, {38, 18}, {38, 42}});
}

void Question(CDC& dc, const Scheme& s)
{
    Text(dc, s.symbol, 40, "?", CRect(4, 4, kWidth - 4, 48));
}

// The aircraft seen from above.
void Aircraft(CDC& dc, const Scheme& s, int cx, int cy, int span)
{
    const int h = span / 2, t = span / 10;
    Shape(dc, s, {{cx - t / 2, cy - h}, {cx + t / 2, cy - h}, {cx + t / 2, cy - t}, {cx + h, cy}, {cx + h, cy + t},
                  {cx + t / 2, cy + t}, {cx + t / 2, cy + h - 2 * t}, {cx + 2 * t, cy + h - t}, {cx + 2 * t, cy + h},
                  {cx - 2 * t, cy + h}, {cx - 2 * t, cy + h - t}, {cx - t / 2, cy + h - 2 * t}, {cx - t / 2, cy + t},
                  {cx - h, cy + t}, {cx - h, cy}, {cx - t / 2, cy - t}});
}

// A cog: a ring of teeth round a disc with a hole.
void Cog(CDC& dc, const Scheme& s)
{
    CBrush brush(s.symbol);
    CPen pen(PS_SOLID, 1, s.symbol);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    const int cx = kWidth / 2, cy = 25;
    for (int t = 0; t < 8; ++t) {
        double a = t * 3.14159265358979 / 4;
        double ca = std::cos(a), sa = std::sin(a);
        auto at = [&](double along, double across) {
            return POINT{static_cast<int>(std::lround(cx + along * ca - across * sa)),
                         static_cast<int>(std::lround(cy + along * sa + across * ca))};
        };
        POINT tooth[4] = {at(10, -3), at(19, -3), at(19, 3), at(10, 3)};
        dc.Polygon(tooth, 4);
    }
    dc.Ellipse(cx - 14, cy - 14, cx + 15, cy + 15);
    CBrush hole(s.face);
    CPen holePen(PS_SOLID, 1, s.face);
    dc.SelectObject(&hole);
    dc.SelectObject(&holePen);
    dc.Ellipse(cx - 5, cy - 5, cx + 6, cy + 6);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// A door with an arrow leaving through it.
void Door(CDC& dc, const Scheme& s)
{
    CPen frame(PS_SOLID, 3, s.symbol);
    CPen* oldPen = dc.SelectObject(&frame);
    dc.MoveTo(40, 10);
    dc.LineTo(24, 10);
    dc.LineTo(24, 42);
    dc.LineTo(40, 42);
    CBrush brush(s.symbol);
    CPen thin(PS_SOLID, 1, s.symbol);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.SelectObject(&thin);
    POINT arrow[7] = {{34, 22}, {50, 22}, {50, 14}, {64, 26}, {50, 38}, {50, 30}, {34, 30}};
    dc.Polygon(arrow, 7);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// An arrow turning back to the left.
void BackArrow(CDC& dc, const Scheme& s)
{
    CBrush brush(s.symbol);
    CPen pen(PS_SOLID, 1, s.symbol);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    POINT arrow[7] = {{20, 26}, {36, 12}, {36, 21}, {66, 21}, {66, 31}, {36, 31}, {36, 40}};
    dc.Polygon(arrow, 7);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// The start-up window's picture: a sky fading to the horizon over green fields, with an
// aircraft climbing out of a spray swath.
void StartSky(CDC& dc, int w, int h)
{
    const int horizon = h * 2 / 3;
    for (int y = 0; y < horizon; ++y) {
        int t = 255 * y / horizon;
        dc.FillSolidRect(0, y, w, 1, RGB(40 + t * 140 / 255, 90 + t * 120 / 255, 200 + t * 40 / 255));
    }
    for (int band = 0; band < 6; ++band)
        dc.FillSolidRect(0, horizon + band * (h - horizon) / 6, w, (h - horizon) / 6 + 1,
                         band % 2 ? RGB(70, 140, 50) : RGB(96, 160, 64));
    CBrush mist(RGB(225, 235, 240));
    CPen none(PS_NULL, 0, RGB(0, 0, 0));
    CBrush* oldBrush = dc.SelectObject(&mist);
    CPen* oldPen = dc.SelectObject(&none);
    for (int i = 0; i < 5; ++i)
        dc.Ellipse(30 + i * 34, horizon - 18 + (i % 2) * 6, 84 + i * 34, horizon + 8);
    CBrush body(RGB(230, 200, 30));
    CPen outline(PS_SOLID, 1, RGB(60, 60, 60));
    dc.SelectObject(&body);
    dc.SelectObject(&outline);
    POINT fuselage[6] = {{150, 52}, {250, 40}, {262, 44}, {250, 50}, {160, 62}, {146, 58}};
    dc.Polygon(fuselage, 6);
    POINT wing[4] = {{196, 28}, {214, 28}, {206, 72}, {190, 72}};
    dc.Polygon(wing, 4);
    POINT tail[4] = {{150, 52}, {140, 36}, {148, 36}, {160, 52}};
    dc.Polygon(tail, 4);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// The program's icon: a yellow aircraft seen from above on blue.
void Icon(CDC& dc, int w, int h)
{
    dc.FillSolidRect(0, 0, w, h, RGB(30, 80, 170));
    CBrush body(RGB(240, 210, 40));
    CPen pen(PS_SOLID, 1, RGB(240, 210, 40));
    CBrush* oldBrush = dc.SelectObject(&body);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Rectangle(14, 3, 18, 29);
    dc.Rectangle(3, 11, 29, 16);
    dc.Rectangle(9, 24, 23, 27);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// The tool bar's faces, 54 x 54 each side by side: display modes 1 to 9, zoom in, zoom out,
// hide the bar, automatic scale.
constexpr int kToolButton = 54;
const char* const kToolFaces[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-", "X", "A"};

void ToolBarFaces(CDC& dc, int, int h)
{
    CFont font;
    font.CreateFont(30, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    int x = 0;
    for (const char* face : kToolFaces) {
        dc.FillSolidRect(x, 0, kToolButton, h, kDay.face);
        for (int i = 0; i < 2; ++i)
            dc.Draw3dRect(x + i, i, kToolButton - 2 * i, h - 2 * i, kDay.light, kDay.shadow);
        dc.SetTextColor(kDay.symbol);
        CRect r(x, 0, x + kToolButton, h);
        dc.DrawText(face, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        x += kToolButton;
    }
    dc.SelectObject(old);
}

// The keypads' glyphs: 30 pixels square, the size of a 30-pixel symbol-font glyph. Black is
// the ink, white the button's face.
constexpr int kGlyph = 30;
const Scheme kGlyphMask{RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)};

void GlyphShape(CDC& dc, const std::vector<POINT>& points)
{
    dc.FillSolidRect(0, 0, kGlyph, kGlyph, kGlyphMask.face);
    Shape(dc, kGlyphMask, points);
}

void GlyphLeft(CDC& dc, int, int)
{
    GlyphShape(dc, {{2, 15}, {14, 3}, {14, 10}, {28, 10}, {28, 20}, {14, 20}, {14, 27}});
}

void GlyphRight(CDC& dc, int, int)
{
    GlyphShape(dc, {{28, 15}, {16, 3}, {16, 10}, {2, 10}, {2, 20}, {16, 20}, {16, 27}});
}

void GlyphUp(CDC& dc, int, int)
{
    GlyphShape(dc, {{15, 2}, {27, 14}, {20, 14}, {20, 28}, {10, 28}, {10, 14}, {3, 14}});
}

void GlyphDown(CDC& dc, int, int)
{
    GlyphShape(dc, {{15, 28}, {27, 16}, {20, 16}, {20, 2}, {10, 2}, {10, 16}, {3, 16}});
}

// The delete key: a key top pointing left with a cross cut out of it.
void GlyphDelete(CDC& dc, int, int)
{
    GlyphShape(dc, {{1, 15}, {10, 5}, {29, 5}, {29, 25}, {10, 25}});
    CPen cut(PS_SOLID, 3, kGlyphMask.face);
    CPen* old = dc.SelectObject(&cut);
    dc.MoveTo(14, 10);
    dc.LineTo(24, 20);
    dc.MoveTo(24, 10);
    dc.LineTo(14, 20);
    dc.SelectObject(old);
}

// The on-screen keypad's faces: the symbols of the keys the hardware keypad carries. A key that
// also types a digit shows it at the top left.
void Digit(CDC& dc, const Scheme& s, const char* digit)
{
    Text(dc, s.ink, 20, digit, CRect(6, 5, 24, 25));
}

void UpArrow(CDC& dc, const Scheme& s)
{
    Shape(dc, s, {{43, 8}, {59, 24}, {49, 24}, {49, 42}, {37, 42}, {37, 24}, {27, 24}});
}

void DownArrow(CDC& dc, const Scheme& s)
{
    Shape(dc, s, {{43, 42}, {59, 26}, {49, 26}, {49, 8}, {37, 8}, {37, 26}, {27, 26}});
}

// Parallel passes across a field.
void Passes(CDC& dc, const Scheme& s)
{
    for (int x = 34; x <= 70; x += 12)
        Stroke(dc, s, {{x, 10}, {x, 42}}, 4);
}

// A swath: two edges and the arrow flown between them.
void SwathSymbol(CDC& dc, const Scheme& s)
{
    Stroke(dc, s, {{26, 8}, {26, 44}}, 3);
    Stroke(dc, s, {{60, 8}, {60, 44}}, 3);
    Shape(dc, s, {{43, 8}, {53, 22}, {47, 22}, {47, 44}, {39, 44}, {39, 22}, {33, 22}});
}

void LeftRight(CDC& dc, const Scheme& s)
{
    Shape(dc, s, {{36, 26}, {48, 14}, {48, 22}, {56, 22}, {56, 30}, {48, 30}, {48, 38}});
    Shape(dc, s, {{74, 26}, {62, 14}, {62, 22}, {58, 22}, {58, 30}, {62, 30}, {62, 38}});
}

// A circular arrow: the polygon popup's next edge.
void RotateArrow(CDC& dc, const Scheme& s)
{
    std::vector<POINT> arc;
    for (int degrees = 40; degrees <= 320; degrees += 10) {
        const double a = degrees * 3.141592653589793 / 180.0;
        arc.push_back({static_cast<int32_t>(43 + 16 * std::sin(a)), static_cast<int32_t>(26 - 16 * std::cos(a))});
    }
    Stroke(dc, s, arc, 5);
    const POINT end = arc.back();
    Shape(dc, s, {{end.x - 2, end.y - 9}, {end.x + 9, end.y + 1}, {end.x - 4, end.y + 6}});
}

// Two lines lettered A and B with arrows between them: the pattern's line to the polygon's
// other side.
void SwapSides(CDC& dc, const Scheme& s)
{
    Stroke(dc, s, {{22, 8}, {22, 44}}, 3);
    Stroke(dc, s, {{65, 8}, {65, 44}}, 3);
    Text(dc, s.symbol, 16, "A", CRect(4, 8, 20, 26));
    Text(dc, s.symbol, 16, "B", CRect(67, 8, 83, 26));
    Shape(dc, s, {{27, 26}, {37, 18}, {37, 23}, {50, 23}, {50, 18}, {60, 26}, {50, 34}, {50, 29}, {37, 29}, {37, 34}});
}

// A magnifying glass.
void Magnifier(CDC& dc, const Scheme& s)
{
    CPen ring(PS_SOLID, 4, s.symbol);
    CPen* oldPen = dc.SelectObject(&ring);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Ellipse(28, 8, 52, 32);
    dc.SelectObject(oldPen);
    Stroke(dc, s, {{49, 29}, {62, 42}}, 7);
}

// A flag on its pole.
void Flag(CDC& dc, const Scheme& s)
{
    Stroke(dc, s, {{34, 8}, {34, 44}}, 3);
    Shape(dc, s, {{35, 8}, {62, 16}, {35, 25}});
}

// A waypoint: a diamond with a dot.
void Diamond(CDC& dc, const Scheme& s)
{
    Shape(dc, s, {{46, 6}, {64, 25}, {46, 44}, {28, 25}});
    CBrush dot(s.face);
    CPen pen(PS_SOLID, 1, s.face);
    CBrush* oldBrush = dc.SelectObject(&dot);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Ellipse(42, 21, 51, 30);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// A field's boundary: an outline of five corners.
void Boundary(CDC& dc, const Scheme& s)
{
    Stroke(dc, s, {{30, 14}, {54, 8}, {66, 26}, {56, 44}, {32, 40}, {30, 14}}, 3);
}

// A route: legs between waypoints.
void Route(CDC& dc, const Scheme& s)
{
    Stroke(dc, s, {{28, 42}, {40, 14}, {54, 34}, {66, 8}}, 3);
    for (POINT p : {POINT{28, 42}, POINT{40, 14}, POINT{54, 34}, POINT{66, 8}})
        Shape(dc, s, {{p.x - 4, p.y - 4}, {p.x + 4, p.y - 4}, {p.x + 4, p.y + 4}, {p.x - 4, p.y + 4}});
}

// A job: a sheet with its corner turned and lines of text.
void Sheet(CDC& dc, const Scheme& s)
{
    Stroke(dc, s, {{56, 8}, {34, 8}, {34, 44}, {64, 44}, {64, 16}, {56, 8}, {56, 16}, {64, 16}}, 3);
    for (int y = 22; y <= 38; y += 8)
        Stroke(dc, s, {{40, y}, {58, y}}, 2);
}

// A disk to save to.
void Disk(CDC& dc, const Scheme& s)
{
    Shape(dc, s, {{28, 8}, {58, 8}, {64, 14}, {64, 44}, {28, 44}});
    CBrush label(s.face);
    CPen pen(PS_SOLID, 1, s.face);
    CBrush* oldBrush = dc.SelectObject(&label);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Rectangle(34, 10, 54, 22);
    dc.Rectangle(34, 30, 58, 42);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// The flight log: a strip of track with its recorded points.
void LogTrack(CDC& dc, const Scheme& s)
{
    Stroke(dc, s, {{24, 40}, {36, 24}, {50, 32}, {64, 12}}, 3);
    for (POINT p : {POINT{24, 40}, POINT{36, 24}, POINT{50, 32}, POINT{64, 12}})
        Shape(dc, s, {{p.x - 3, p.y - 3}, {p.x + 3, p.y - 3}, {p.x + 3, p.y + 3}, {p.x - 3, p.y + 3}});
}

void InfoSymbol(CDC& dc, const Scheme& s)
{
    CBrush brush(s.symbol);
    CPen pen(PS_SOLID, 1, s.symbol);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Ellipse(30, 6, 58, 34 + 10);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    Text(dc, s.face, 30, "i", CRect(30, 8, 58, 42));
}

// SET: a slider on its rail.
void Slider(CDC& dc, const Scheme& s)
{
    Stroke(dc, s, {{24, 26}, {66, 26}}, 3);
    Shape(dc, s, {{42, 12}, {52, 12}, {52, 40}, {42, 40}});
}

// A key's face with its digit, when it types one.
struct PadKey {
    const char* name;  // without the scheme's ending
    const char* caption;
    const char* digit;
    void (*symbol)(CDC&, const Scheme&);
};

const PadKey kPadKeys[] = {
    {"SETUP", "SETUP", nullptr, Cog},        {"PATTERN", "PATTERN", "1", Passes},
    {"SWATH", "SWATH", "2", SwathSymbol},    {"LR", "L / R", "3", LeftRight},
    {"ABC", "ABC", nullptr, UpArrow},        {"ZOOM", "ZOOM", nullptr, Magnifier},
    {"MARK", "MARK", "4", Flag},             {"WPT", "WPT", "5", Diamond},
    {"POLY", "POLY", "6", Boundary},         {"DEC", "DEC", nullptr, DownArrow},
    {"CLEAR", "CLEAR", nullptr, Cross},      {"RETURN", "RETURN", "7", ReturnArrow},
    {"ROUTE", "ROUTE", "8", Route},          {"JOB", "JOB", "9", Sheet},
    {"SAVE", "SAVE", nullptr, Disk},         {"LOG", "LOG", nullptr, LogTrack},
    {"INFO", "INFO", "0", InfoSymbol},       {"SET", "SET", nullptr, Slider},
};

struct Picture {
    std::string name;
    int width;
    int height;
    std::function<void(CDC&, int, int)> draw;
};

Picture Face(const char* name, const Scheme& scheme, const char* caption,
             void (*symbol)(CDC&, const Scheme&))
{
    return {name, kWidth, kHeight, [&scheme, caption, symbol](CDC& dc, int, int) {
                Face(dc, scheme);
                symbol(dc, scheme);
                Caption(dc, scheme, caption);
            }};
}

// The start prompt's logo: the name over a sky with the aircraft; touching it answers that the
// pilot does not want to run.
constexpr int kLogoWidth = 140, kLogoHeight = 66;
const Scheme kSky{RGB(160, 200, 240), RGB(255, 255, 255), RGB(64, 64, 64), RGB(0, 0, 96), RGB(0, 0, 96)};

void Logo(CDC& dc, int width, int height)
{
    Face(dc, kSky, width, height);
    Aircraft(dc, kSky, 28, height / 2, 40);
    Text(dc, kSky.ink, 18, "VELMORA", CRect(50, 4, width - 4, height - 4));
}

// The start prompt's picture beside its text.
constexpr int kAircraftWidth = 112, kAircraftHeight = 84;

void AircraftPicture(CDC& dc, int width, int height)
{
    Face(dc, kSky, width, height);
    Aircraft(dc, kSky, width / 2, height / 2, 72);
}

// The utility library's button faces, drawn on the button face colour so they sit in the
// button without a frame of their own: the file chooser's scroll and folder buttons (64 x 48)
// and the on-screen keyboard's path characters, backspace and caret keys (40 x 36).
constexpr int kChooserW = 64, kChooserH = 48;
constexpr int kKeyW = 40, kKeyH = 36;

void Plain(CDC& dc, int w, int h)
{
    dc.FillSolidRect(0, 0, w, h, kDay.face);
}

// An arrowhead pointing up (dir -1) or down (dir 1), its tip at (cx, tipY).
void ArrowHead(CDC& dc, int cx, int tipY, int dir, int half)
{
    Shape(dc, kDay, {{cx, tipY}, {cx + half, tipY - dir * half}, {cx - half, tipY - dir * half}});
}

void ScrollFace(CDC& dc, int w, int h, int dir, bool twelve)
{
    Plain(dc, w, h);
    const int cx = twelve ? 22 : w / 2;
    const int tip = dir < 0 ? 6 : h - 6;
    ArrowHead(dc, cx, tip, dir, 13);
    if (twelve)
        ArrowHead(dc, cx, tip - dir * 14, dir, 13);
    else
        Stroke(dc, kDay, {{cx, tip - dir * 12}, {cx, h / 2 - dir * 16}}, 7);
    if (twelve)
        Text(dc, kDay.ink, 22, "12", CRect(36, 0, w, h));
}

void Folder(CDC& dc, int x, int y, int w, int h)
{
    CBrush body(RGB(230, 190, 80));
    CPen edge(PS_SOLID, 1, RGB(120, 90, 20));
    CBrush* oldBrush = dc.SelectObject(&body);
    CPen* oldPen = dc.SelectObject(&edge);
    POINT shape[7] = {{x, y + 4}, {x + w / 3, y + 4}, {x + w / 3 + 4, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y + 4}};
    dc.Polygon(shape, 7);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void UpFolderFace(CDC& dc, int w, int h)
{
    Plain(dc, w, h);
    Folder(dc, 6, 18, 40, 26);
    ArrowHead(dc, 44, 4, -1, 10);
    Stroke(dc, kDay, {{44, 12}, {44, 24}, {30, 24}}, 5);
}

void NewFolderFace(CDC& dc, int w, int h)
{
    Plain(dc, w, h);
    Folder(dc, 6, 18, 40, 26);
    Stroke(dc, kDay, {{50, 4}, {50, 24}}, 5);
    Stroke(dc, kDay, {{40, 14}, {60, 14}}, 5);
}

void CharacterKey(CDC& dc, int w, int h, const char* text)
{
    Plain(dc, w, h);
    Text(dc, kDay.symbol, 30, text, CRect(0, 0, w, h));
}

void BackspaceKey(CDC& dc, int w, int h)
{
    Plain(dc, w, h);
    Shape(dc, kDay, {{4, h / 2}, {14, 8}, {w - 4, 8}, {w - 4, h - 8}, {14, h - 8}});
    CPen pen(PS_SOLID, 3, kDay.face);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(19, 13);
    dc.LineTo(30, h - 13);
    dc.MoveTo(30, 13);
    dc.LineTo(19, h - 13);
    dc.SelectObject(old);
}

void CaretKey(CDC& dc, int w, int h, int dir)
{
    Plain(dc, w, h);
    const int cx = w / 2, cy = h / 2;
    Shape(dc, kDay, {{cx + dir * 14, cy}, {cx - dir * 2, cy - 12}, {cx - dir * 2, cy + 12}});
    Stroke(dc, kDay, {{cx - dir * 2, cy}, {cx - dir * 14, cy}}, 6);
}

}  // namespace

// The map's status pictures: a word over a symbol on the map's background, white by day and
// black by night, so they sit on the map without a frame.
struct StatusScheme {
    COLORREF ground;
    COLORREF ink;
};
const StatusScheme kMapDay{RGB(255, 255, 255), RGB(0, 0, 0)};
const StatusScheme kMapNight{RGB(0, 0, 0), RGB(128, 128, 0)};

void SmallText(CDC& dc, COLORREF colour, int height, const char* text, CRect r)
{
    Text(dc, colour, height, text, r);
}

void FilledShape(CDC& dc, COLORREF colour, const std::vector<POINT>& points)
{
    CBrush brush(colour);
    CPen pen(PS_SOLID, 1, colour);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Polygon(points.data(), static_cast<int>(points.size()));
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// A thumb up (up true) or down in a 22 x 18 area below the word.
void Thumb(CDC& dc, COLORREF colour, bool up)
{
    const int top = 12;
    auto y = [&](int v) { return up ? top + v : top + 17 - v; };
    // The fist, then the thumb standing from it.
    FilledShape(dc, colour, {{6, y(8)}, {18, y(8)}, {18, y(17)}, {6, y(17)}});
    FilledShape(dc, colour, {{8, y(8)}, {10, y(1)}, {13, y(1)}, {13, y(8)}});
    CPen pen(PS_SOLID, 1, up ? RGB(0, 64, 0) : RGB(96, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    for (int i = 1; i < 4; ++i) {
        dc.MoveTo(13, y(8 + 2 * i));
        dc.LineTo(18, y(8 + 2 * i));
    }
    dc.SelectObject(old);
}

void WordAndThumb(CDC& dc, int w, int h, const StatusScheme& s, const char* word, bool up)
{
    dc.FillSolidRect(0, 0, w, h, s.ground);
    SmallText(dc, s.ink, 11, word, CRect(0, 0, w, 12));
    const bool night = s.ground == kMapNight.ground;
    const COLORREF green = night ? RGB(0, 128, 0) : RGB(0, 176, 0);
    const COLORREF red = night ? RGB(160, 0, 0) : RGB(224, 0, 0);
    Thumb(dc, up ? green : red, up);
}

// The laser altimeter's picture: ALT over a red star.
void AltStar(CDC& dc, int w, int h, const StatusScheme& s)
{
    dc.FillSolidRect(0, 0, w, h, s.ground);
    SmallText(dc, s.ink, 11, "ALT", CRect(0, 0, w, 12));
    std::vector<POINT> star;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = (i % 2) ? 3.5 : 8.5;
        star.push_back({static_cast<int>(std::lround(11 + r * std::cos(a))), static_cast<int>(std::lround(21 + r * std::sin(a)))});
    }
    FilledShape(dc, s.ground == kMapNight.ground ? RGB(160, 0, 0) : RGB(224, 0, 0), star);
}

// The transfer drive: USB on green (present) or red (absent).
void UsbFace(CDC& dc, int w, int h, COLORREF face, COLORREF ink)
{
    dc.FillSolidRect(0, 0, w, h, face);
    dc.Draw3dRect(0, 0, w, h, ink, ink);
    Text(dc, ink, 16, "USB", CRect(0, 0, w, h));
}

// The network: a wireless-signal symbol of three arcs over a dot.
void Wireless(CDC& dc, int w, int h, const StatusScheme& s, COLORREF colour)
{
    dc.FillSolidRect(0, 0, w, h, s.ground);
    CPen pen(PS_SOLID, 2, colour);
    CPen* old = dc.SelectObject(&pen);
    const int cx = w / 2, cy = h - 3;
    for (int r = 4; r <= 12; r += 4) {
        std::vector<POINT> arc;
        for (int k = 0; k <= 8; ++k) {
            const double a = -M_PI * 3 / 4 + k * (M_PI / 2) / 8;
            arc.push_back({static_cast<int>(std::lround(cx + r * std::cos(a))), static_cast<int>(std::lround(cy + r * std::sin(a)))});
        }
        dc.Polyline(arc.data(), static_cast<int>(arc.size()));
    }
    dc.SelectObject(old);
    FilledShape(dc, colour, {{cx - 1, cy - 1}, {cx + 1, cy - 1}, {cx + 1, cy + 1}, {cx - 1, cy + 1}});
}

// The tracking link: TRK over an eye of the state's colour.
void TrackEye(CDC& dc, int w, int h, const StatusScheme& s, COLORREF iris)
{
    dc.FillSolidRect(0, 0, w, h, s.ground);
    SmallText(dc, s.ink, 11, "TRK", CRect(0, 0, w, 13));
    std::vector<POINT> lid;
    for (int k = 0; k <= 12; ++k) {
        const double t = -1.0 + k / 6.0;
        lid.push_back({static_cast<int>(std::lround(12 + 10 * t)), static_cast<int>(std::lround(23 - 6 * (1 - t * t)))});
    }
    for (int k = 11; k >= 1; --k) {
        const double t = -1.0 + k / 6.0;
        lid.push_back({static_cast<int>(std::lround(12 + 10 * t)), static_cast<int>(std::lround(23 + 6 * (1 - t * t)))});
    }
    FilledShape(dc, s.ink, lid);
    CBrush brush(iris);
    CPen pen(PS_SOLID, 1, iris);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Ellipse(8, 19, 17, 28);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// The mark symbol on recorded tracks: a red diamond with a dark rim on white, 9 x 9.
// The setup page's pattern pictures: the swaths of a field as vertical lines, the path flown
// through them in order (turns at the ends), the A/B line red. Day: white paper, dark ink; night:
// black, olive path, dim red line.
constexpr int kPatternW = 96, kPatternH = 78;

struct PatternScheme {
    COLORREF paper;
    COLORREF path;
    COLORREF abLine;
};
const PatternScheme kPatternDay{RGB(255, 255, 255), RGB(0, 0, 128), RGB(224, 0, 0)};
const PatternScheme kPatternNight{RGB(0, 0, 0), RGB(128, 128, 0), RGB(128, 0, 0)};

// order: the swaths (0 = the A/B line) in the order they are flown, out of count; a second field
// starts at swath index gap (0: one field).
void PatternPicture(CDC& dc, int w, int h, const PatternScheme& s, std::vector<int> order, int count, int gap = 0)
{
    dc.FillSolidRect(0, 0, w, h, s.paper);
    const int left = 10, right = w - 10, top = 10, bottom = h - 10;
    const int fieldGap = gap ? 8 : 0;
    auto x = [&](int swath) {
        return left + swath * (right - left - fieldGap) / (count - 1) + (gap && swath >= gap ? fieldGap : 0);
    };
    std::vector<POINT> path;
    for (size_t i = 0; i < order.size(); ++i) {
        const bool up = i % 2 == 0;
        path.push_back({x(order[i]), up ? bottom : top});
        path.push_back({x(order[i]), up ? top : bottom});
    }
    CPen pen(PS_SOLID, 2, s.path);
    CPen* old = dc.SelectObject(&pen);
    dc.Polyline(path.data(), static_cast<int>(path.size()));
    CPen abPen(PS_SOLID, 3, s.abLine);
    dc.SelectObject(&abPen);
    dc.MoveTo(x(order[0]), bottom);
    dc.LineTo(x(order[0]), top);
    dc.SelectObject(old);
    // The start: a dot at point A.
    CBrush start(s.abLine);
    CBrush* oldBrush = dc.SelectObject(&start);
    dc.Ellipse(x(order[0]) - 3, bottom - 3, x(order[0]) + 4, bottom + 4);
    dc.SelectObject(oldBrush);
}

// Dizerorove D: two crossing passes over a field, the first the A/B line.
void CrossPicture(CDC& dc, int w, int h, const PatternScheme& s)
{
    dc.FillSolidRect(0, 0, w, h, s.paper);
    CPen pen(PS_SOLID, 2, s.path);
    CPen* old = dc.SelectObject(&pen);
    for (int i = 0; i < 5; ++i) {
        const int y = 14 + i * (h - 28) / 4;
        dc.MoveTo(10, y);
        dc.LineTo(w - 10, y);
    }
    CPen abPen(PS_SOLID, 3, s.abLine);
    dc.SelectObject(&abPen);
    dc.MoveTo(14, h - 10);
    dc.LineTo(w - 14, 10);
    dc.MoveTo(14, 10);
    dc.LineTo(w - 14, h - 10);
    dc.SelectObject(old);
}

void MarkSymbol(CDC& dc, int w, int h)
{
    dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    FilledShape(dc, RGB(128, 0, 0), {{4, 0}, {8, 4}, {4, 8}, {0, 4}});
    FilledShape(dc, RGB(255, 0, 0), {{4, 2}, {6, 4}, {4, 6}, {2, 4}});
}

// The return/mark mode list's images, six side by side on magenta (left out when drawn): for
// each mode a log sheet coloured by the log the return goes on with (green a new log, blue the
// mark's, grey the current one) and the mode's number, a target ring on the sheet when the
// return gives guidance only.
void ReturnModeImages(CDC& dc, int w, int h)
{
    const int size = w / 6;
    dc.FillSolidRect(0, 0, w, h, RGB(255, 0, 255));
    const COLORREF sheets[6] = {RGB(0, 160, 0), RGB(0, 160, 0), RGB(0, 160, 0),
                                RGB(0, 64, 208), RGB(112, 112, 112), RGB(112, 112, 112)};
    for (int mode = 0; mode < 6; ++mode) {
        const int x = mode * size;
        const int left = x + size / 8, right = x + size - size / 8, top = h / 12, bottom = h - h / 12;
        const int fold = (right - left) / 3;
        FilledShape(dc, sheets[mode], {{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom}, {left, bottom}});
        FilledShape(dc, RGB(255, 255, 255), {{right - fold, top}, {right, top + fold}, {right - fold, top + fold}});
        if (mode == 2 || mode == 5) {
            CPen pen(PS_SOLID, 2, RGB(255, 255, 0));
            CPen* old = dc.SelectObject(&pen);
            const int r = (right - left) / 3;
            const int cx = (left + right) / 2, cy = (top + bottom) / 2;
            std::vector<POINT> ring;
            for (int k = 0; k <= 24; ++k)
                ring.push_back({static_cast<int>(std::lround(cx + r * std::cos(k * M_PI / 12))),
                                static_cast<int>(std::lround(cy + r * std::sin(k * M_PI / 12)))});
            dc.Polyline(ring.data(), static_cast<int>(ring.size()));
            dc.SelectObject(old);
        }
        const char digit[2] = {static_cast<char>('1' + mode), 0};
        Text(dc, RGB(255, 255, 255), h * 2 / 3, digit, CRect(left, top + fold / 2, right, bottom));
    }
}

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : "resources/pictures";
    // The utility library keeps its pictures in a folder of their own.
    const std::string library = "cv_util1/";
    if (!plat::testing::StartUi()) {
        std::fprintf(stderr, "draw_pictures: no screen\n");
        return 1;
    }
    const std::vector<Picture> pictures = {
        Face("SETUP2U", kDay, "SETUP", Cog),
        Face("SETUPNU", kNight, "SETUP", Cog),
        Face("EXITU", kDay, "EXIT", Door),
        Face("EXITNU", kNight, "EXIT", Door),
        Face("BACKU", kDay, "BACK", BackArrow),
        Face("BACK2NU", kNight, "BACK", BackArrow),
        Face("YESU", kDay, "YES", Tick),
        Face("YESNU", kNight, "YES", Tick),
        Face("NOU", kDay, "NO", Cross),
        Face("NONU", kNight, "NO", Cross),
        Face("ENTERU", kDay, "ENTER", RightArrow),
        Face("ENTERNU", kNight, "ENTER", RightArrow),
        Face("ACCEPTD", kDay, "ACCEPT", Tick),
        Face("ACCEPTN", kNight, "ACCEPT", Tick),
        // The polygon popup's buttons; "A/B" and "A/BN" are stored as "A_B" and "A_BN", a file
        // name having no slash.
        Face("ROTATE", kDay, "ROTATE", RotateArrow),
        Face("ROTATE_N", kNight, "ROTATE", RotateArrow),
        Face("LEFT_RIGHT", kDay, "L / R", LeftRight),
        Face("LEFT_RIGHT_N", kNight, "L / R", LeftRight),
        Face("A_B", kDay, "A / B", SwapSides),
        Face("A_BN", kNight, "A / B", SwapSides),
        // MAYBE: touch by day and night, then the keypad's RETURN key by day and night.
        Face("483", kDay, "MAYBE", Question),
        Face("484", kNight, "MAYBE", Question),
        Face("485", kDay, "RETURN", ReturnArrow),
        Face("486", kNight, "RETURN", ReturnArrow),
        // The log clear page's arrows, named for the keypad keys that do the same: by night
        // "UPU" and "DOWNU", by day "UPDU" and "DOWNDU".
        Face("UPU", kNight, "ABC", UpArrow),
        Face("DOWNU", kNight, "DEC", DownArrow),
        Face("UPDU", kDay, "ABC", UpArrow),
        Face("DOWNDU", kDay, "DEC", DownArrow),
        // The caution box's one picture button.
        Face("569", kDay, "ACCEPT", Tick),
        {"633", kLogoWidth, kLogoHeight, Logo},
        {"489", kAircraftWidth, kAircraftHeight, AircraftPicture},
        {"STARTSKY", 300, 150, StartSky},
        {"128", 32, 32, Icon},
        {"218", 9, 9, MarkSymbol},
        {"630", 56 * 6, 48, ReturnModeImages},
        {"632", 32 * 6, 32, ReturnModeImages},
        {"427", kToolButton * static_cast<int>(std::size(kToolFaces)), kToolButton, ToolBarFaces},
        {"GLYPHLEFT", kGlyph, kGlyph, GlyphLeft},
        {"GLYPHRIGHT", kGlyph, kGlyph, GlyphRight},
        {"GLYPHUP", kGlyph, kGlyph, GlyphUp},
        {"GLYPHDOWN", kGlyph, kGlyph, GlyphDown},
        {"GLYPHDEL", kGlyph, kGlyph, GlyphDelete},
        // The map's status pictures, by day and by night.
        {"144", 22, 30, [](CDC& dc, int w, int h) { WordAndThumb(dc, w, h, kMapDay, "GPS", true); }},
        {"302", 22, 30, [](CDC& dc, int w, int h) { WordAndThumb(dc, w, h, kMapNight, "GPS", true); }},
        {"145", 22, 30, [](CDC& dc, int w, int h) { WordAndThumb(dc, w, h, kMapDay, "GPS", false); }},
        {"301", 22, 30, [](CDC& dc, int w, int h) { WordAndThumb(dc, w, h, kMapNight, "GPS", false); }},
        {"146", 22, 30, [](CDC& dc, int w, int h) { WordAndThumb(dc, w, h, kMapDay, "Dif", true); }},
        {"300", 22, 30, [](CDC& dc, int w, int h) { WordAndThumb(dc, w, h, kMapNight, "Dif", true); }},
        {"147", 22, 30, [](CDC& dc, int w, int h) { WordAndThumb(dc, w, h, kMapDay, "Dif", false); }},
        {"299", 22, 30, [](CDC& dc, int w, int h) { WordAndThumb(dc, w, h, kMapNight, "Dif", false); }},
        {"555", 22, 30, [](CDC& dc, int w, int h) { AltStar(dc, w, h, kMapDay); }},
        {"556", 22, 30, [](CDC& dc, int w, int h) { AltStar(dc, w, h, kMapNight); }},
        {"574", 46, 26, [](CDC& dc, int w, int h) { UsbFace(dc, w, h, RGB(0, 176, 0), RGB(0, 0, 0)); }},
        {"576", 46, 26, [](CDC& dc, int w, int h) { UsbFace(dc, w, h, RGB(0, 96, 0), RGB(128, 128, 0)); }},
        {"573", 46, 26, [](CDC& dc, int w, int h) { UsbFace(dc, w, h, RGB(224, 0, 0), RGB(255, 255, 255)); }},
        {"575", 46, 26, [](CDC& dc, int w, int h) { UsbFace(dc, w, h, RGB(128, 0, 0), RGB(128, 128, 0)); }},
        {"580", 20, 16, [](CDC& dc, int w, int h) { Wireless(dc, w, h, kMapDay, RGB(0, 0, 160)); }},
        {"581", 20, 16, [](CDC& dc, int w, int h) { Wireless(dc, w, h, kMapNight, RGB(128, 128, 0)); }},
        {"582", 24, 34, [](CDC& dc, int w, int h) { TrackEye(dc, w, h, kMapDay, RGB(0, 64, 255)); }},
        {"583", 24, 34, [](CDC& dc, int w, int h) { TrackEye(dc, w, h, kMapNight, RGB(0, 0, 160)); }},
        {"584", 24, 34, [](CDC& dc, int w, int h) { TrackEye(dc, w, h, kMapDay, RGB(128, 128, 128)); }},
        {"585", 24, 34, [](CDC& dc, int w, int h) { TrackEye(dc, w, h, kMapNight, RGB(96, 96, 96)); }},
        {"586", 24, 34, [](CDC& dc, int w, int h) { TrackEye(dc, w, h, kMapDay, RGB(216, 216, 216)); }},
        {"588", 24, 34, [](CDC& dc, int w, int h) { TrackEye(dc, w, h, kMapNight, RGB(48, 48, 48)); }},
        // The pattern pictures of the main setup page, by day and night.
        {"177", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternDay, {0, 1, 2, 3, 4, 5}, 6); }},
        {"308", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternNight, {0, 1, 2, 3, 4, 5}, 6); }},
        {"178", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternDay, {0, 3, 1, 4, 2, 5}, 6); }},
        {"312", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternNight, {0, 3, 1, 4, 2, 5}, 6); }},
        {"179", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternDay, {0, 5, 1, 4, 2, 3}, 6); }},
        {"313", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternNight, {0, 5, 1, 4, 2, 3}, 6); }},
        {"180", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternDay, {0, 2, 4, 1, 3, 5}, 6); }},
        {"311", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternNight, {0, 2, 4, 1, 3, 5}, 6); }},
        {"181", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternDay, {2, 5, 1, 4, 0, 3}, 6); }},
        {"314", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternNight, {2, 5, 1, 4, 0, 3}, 6); }},
        {"182", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternDay, {3, 2, 4, 1, 5, 0, 6}, 7); }},
        {"315", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternNight, {3, 2, 4, 1, 5, 0, 6}, 7); }},
        {"304", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternDay, {0, 4, 1, 5, 2, 6}, 7, 4); }},
        {"310", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternNight, {0, 4, 1, 5, 2, 6}, 7, 4); }},
        {"305", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternDay, {0, 2, 4, 6, 5, 3, 1}, 7); }},
        {"307", kPatternW, kPatternH, [](CDC& dc, int w, int h) { PatternPicture(dc, w, h, kPatternNight, {0, 2, 4, 6, 5, 3, 1}, 7); }},
        {"521", kPatternW, kPatternH, [](CDC& dc, int w, int h) { CrossPicture(dc, w, h, kPatternDay); }},
        {"522", kPatternW, kPatternH, [](CDC& dc, int w, int h) { CrossPicture(dc, w, h, kPatternNight); }},
        {library + "549", kChooserW, kChooserH, [](CDC& dc, int w, int h) { ScrollFace(dc, w, h, -1, true); }},
        {library + "547", kChooserW, kChooserH, [](CDC& dc, int w, int h) { ScrollFace(dc, w, h, -1, false); }},
        {library + "546", kChooserW, kChooserH, [](CDC& dc, int w, int h) { ScrollFace(dc, w, h, 1, false); }},
        {library + "548", kChooserW, kChooserH, [](CDC& dc, int w, int h) { ScrollFace(dc, w, h, 1, true); }},
        {library + "542", kChooserW, kChooserH, UpFolderFace},
        {library + "543", kChooserW, kChooserH, NewFolderFace},
        {library + "535", kKeyW, kKeyH, [](CDC& dc, int w, int h) { CharacterKey(dc, w, h, ":"); }},
        {library + "536", kKeyW, kKeyH, [](CDC& dc, int w, int h) { CharacterKey(dc, w, h, "."); }},
        {library + "537", kKeyW, kKeyH, [](CDC& dc, int w, int h) { CharacterKey(dc, w, h, "\\"); }},
        {library + "538", kKeyW, kKeyH, BackspaceKey},
        {library + "539", kKeyW, kKeyH, [](CDC& dc, int w, int h) { CaretKey(dc, w, h, -1); }},
        {library + "540", kKeyW, kKeyH, [](CDC& dc, int w, int h) { CaretKey(dc, w, h, 1); }},
    };
    std::vector<Picture> all = pictures;
    // The on-screen keypad's faces by day ("U") and night ("NU"); ENTER and EXIT are above, and
    // the night SETUP face is the pages' own.
    for (const PadKey& key : kPadKeys)
        for (const Scheme* scheme : {&kDay, &kNight}) {
            const std::string name = std::string(key.name) + (scheme == &kDay ? "U" : "NU");
            if (name == "SETUPNU")
                continue;
            all.push_back({name, kWidth, kHeight, [key, scheme](CDC& dc, int, int) {
                               Face(dc, *scheme);
                               key.symbol(dc, *scheme);
                               if (key.digit)
                                   Digit(dc, *scheme, key.digit);
                               Caption(dc, *scheme, key.caption);
                           }});
        }
    int failed = 0;
    std::filesystem::create_directories(folder + "/" + library);
    for (const Picture& p : all) {
        CWnd w;
        if (!w.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, p.width, p.height, nullptr, 0)) {
            ++failed;
            continue;
        }
        plat::testing::Pump();
        {
            CClientDC dc(&w);
            p.draw(dc, p.width, p.height);
        }
        const std::string path = folder + "/" + p.name + ".png";
        if (!plat::testing::SaveWindow(w.m_hWnd, path)) {
            std::fprintf(stderr, "draw_pictures: cannot write %s\n", path.c_str());
            ++failed;
        }
        w.DestroyWindow();
    }
    return failed ? 1 : 0;
}
