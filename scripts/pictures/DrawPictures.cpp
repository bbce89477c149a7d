// Draws the button pictures the dialogs load by name: the SETUP, EXIT and BACK faces of the
// pages, 87 x 74 like the keypad's, by day (light grey, dark ink) and by night (black, dim red
// and olive, so the cockpit stays dark). Each is drawn in a window of its size and saved as PNG.
#include <cmath>
#include <cstdio>
#include <functional>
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

void Face(CDC& dc, const Scheme& s)
{
    dc.FillSolidRect(0, 0, kWidth, kHeight, s.face);
    for (int i = 0; i < 3; ++i)
        dc.Draw3dRect(i, i, kWidth - 2 * i, kHeight - 2 * i, s.light, s.shadow);
}

void Caption(CDC& dc, const Scheme& s, const char* text)
{
    CFont font;
    font.CreateFont(18, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(s.ink);
    CRect r(4, 48, kWidth - 4, kHeight - 5);
    dc.DrawText(text, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    dc.SelectObject(old);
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

struct Picture {
    const char* name;
    const Scheme* scheme;
    const char* caption;
    std::function<void(CDC&, const Scheme&)> symbol;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : "resources/pictures";
    if (!plat::testing::StartUi()) {
        std::fprintf(stderr, "draw_pictures: no screen\n");
        return 1;
    }
    const std::vector<Picture> pictures = {
        {"SETUP2U", &kDay, "SETUP", Cog},   {"SETUPNU", &kNight, "SETUP", Cog},
        {"EXITU", &kDay, "EXIT", Door},     {"EXITNU", &kNight, "EXIT", Door},
        {"BACKU", &kDay, "BACK", BackArrow}, {"BACK2NU", &kNight, "BACK", BackArrow},
    };
    int failed = 0;
    for (const Picture& p : pictures) {
        CWnd w;
        if (!w.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, 0)) {
            ++failed;
            continue;
        }
        plat::testing::Pump();
        {
            CClientDC dc(&w);
            Face(dc, *p.scheme);
            p.symbol(dc, *p.scheme);
            Caption(dc, *p.scheme, p.caption);
        }
        std::string path = folder + "/" + p.name + ".png";
        if (!plat::testing::SaveWindow(w.m_hWnd, path)) {
            std::fprintf(stderr, "draw_pictures: cannot write %s\n", path.c_str());
            ++failed;
        }
        w.DestroyWindow();
    }
    return failed ? 1 : 0;
}
