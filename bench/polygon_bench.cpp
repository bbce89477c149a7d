// Every fix asks which polygon of the job and of the prescription map the aircraft is in and how
// far ahead the next polygon edge lies; the flow cycle asks again every 50 ms. The largest jobs
// hold 500 polygons of up to 1000 corners read from a file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/FieldPolygons.h"
#include "guidance/SPolygon.h"

namespace {

constexpr int kPolygons = 500;
constexpr int kCorners = 1000;

// A 25 x 20 grid of fields.
std::vector<std::unique_ptr<SPolygon>> MakeFields()
{
    std::vector<std::unique_ptr<SPolygon>> fields;
    for (int f = 0; f < kPolygons; ++f)
        fields.push_back(MakeFieldPolygon(f, kCorners, 45.0, -93.0));
    return fields;
}

const std::vector<std::unique_ptr<SPolygon>>& Fields()
{
    static const std::vector<std::unique_ptr<SPolygon>> fields = MakeFields();
    return fields;
}

// A fix moving across the fields: which of the 500 holds it.
void BM_ContainsOverAllPolygons(benchmark::State& state)
{
    const auto& fields = Fields();
    double lat = 45.0;
    double lon = -93.0;
    for (auto _ : state) {
        lat += 0.00003;
        lon += 0.00005;
        if (lat > 45.35)
            lat = 45.0;
        if (lon > -92.4)
            lon = -93.0;
        int inside = -1;
        for (const auto& p : fields)
            if (p->Contains(lat, lon)) {
                inside = p->GetId();
                break;
            }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_ContainsOverAllPolygons);

// The worst case for one polygon: the fix inside its bounds, every edge tested.
void BM_ContainsInsideOnePolygon(benchmark::State& state)
{
    const SPolygon& p = *Fields()[260];
    const tagLOC2 centre = p.GetCentroid();
    double dLat = 0.0;
    for (auto _ : state) {
        dLat = dLat > 0.004 ? -0.004 : dLat + 0.00001;
        benchmark::DoNotOptimize(p.Contains(centre.latitude + dLat, centre.longitude));
    }
}
BENCHMARK(BM_ContainsInsideOnePolygon);

// The nearest edge ahead of a fix moving across the fields, as the program finds it: only the
// polygons whose bounds the line of sight meets have their edges tested.
void BM_NearestPolygonAhead(benchmark::State& state)
{
    const auto& fields = Fields();
    tagLOC2 pos;
    pos.latitude = 45.0;
    pos.longitude = -93.0;
    double heading = 0.0;
    for (auto _ : state) {
        pos.latitude += 0.00003;
        pos.longitude += 0.00005;
        if (pos.latitude > 45.35)
            pos.latitude = 45.0;
        if (pos.longitude > -92.4)
            pos.longitude = -93.0;
        heading = heading >= 359.0 ? 0.0 : heading + 7.3;
        benchmark::DoNotOptimize(NearestPolygonAhead(fields, pos, heading));
    }
}
BENCHMARK(BM_NearestPolygonAhead)->Unit(benchmark::kMicrosecond);

}  // namespace
