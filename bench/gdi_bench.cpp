// Drawing into a memory bitmap the size of the map, as the draw thread does for every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/ui/CDC.h"
#include "platform/ui/backend/Backend.h"

namespace {

struct MapCanvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old;
    MapCanvas()
    {
        plat::backend::Start();  // fonts need the toolkit
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(480, 440);
        old = dc.SelectObject(&bitmap);
    }
    ~MapCanvas() { dc.SelectObject(old); }
};

// Coverage strips: many small filled four-cornered polygons.
void BM_CoveragePolygons(benchmark::State& state)
{
    MapCanvas c;
    CBrush green(RGB(0, 128, 0));
    c.dc.SelectObject(&green);
    c.dc.SelectStockObject(NULL_PEN);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            int x = (i * 37) % 460, y = (i * 53) % 420;
            POINT quad[] = {{x, y}, {x + 12, y + 2}, {x + 14, y + 18}, {x + 1, y + 16}};
            c.dc.Polygon(quad, 4);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CoveragePolygons);

// Swath lines and the breadcrumb track: one-pixel lines, dotted and solid.
void BM_GuidanceLines(benchmark::State& state)
{
    MapCanvas c;
    CPen dotted(PS_DOT, 1, RGB(0, 0, 255));
    c.dc.SelectObject(&dotted);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            c.dc.MoveTo(0, i % 440);
            c.dc.LineTo(479, (i * 7) % 440);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GuidanceLines);

// The data fields: short texts in a bold Arial.
void BM_DataFieldText(benchmark::State& state)
{
    MapCanvas c;
    CFont font;
    font.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    c.dc.SelectObject(&font);
    c.dc.SetBkMode(TRANSPARENT);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            c.dc.TextOut(10 + (i % 5) * 90, 10 + (i / 5) * 20, "XTRK 12.5 m");
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_DataFieldText);

}  // namespace
