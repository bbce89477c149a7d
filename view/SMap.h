#pragma once
// The older map object: a latitude/longitude-to-screen transform of its own with a store of
// sprayed positions (the spray trace) and a grey shading of the prescription map. The document
// initialises it and the prescription map clears its trace; the map view draws with its own
// transform. The rest (zoom steps, the trace's records and quadrilaterals, the shading) is a
// facility kept whole for whoever takes it up.
//
// Threads: the user-interface thread's.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/LocTypes.h"
#include "foundation/SPos.h"
#include "platform/kernel/WinDef.h"
#include "platform/ui/CBrush.h"

class CDC;
class SPosGps;

class SMap {
public:
    // One record of the spray trace: the aircraft, a second point, the heading and a value.
    struct TraceRecord {
        double latitude;
        double longitude;
        double latitude2;
        double longitude2;
        float heading;
        float value;
    };
    static constexpr size_t kTraceCapacity = 60000;
    static constexpr double kMinScale = 120.0;
    static constexpr double kMaxScale = 12672000.0;
    // Pixels per degree at a scale: vertical pixels per inch times this, over the scale.
    static constexpr double kInchesPerDegree = 4374794.16;
    // The zoom steps, within the scale limits.
    static constexpr double kZoomSteps[] = {120.0,    250.0,    500.0,     1000.0,    2000.0,    5000.0,
                                            10000.0,  20000.0,  50000.0,   100000.0,  250000.0,  500000.0,
                                            1000000.0, 2500000.0, 5000000.0, 12672000.0};
    static constexpr int kShadeBrushes = 10;

    // The trace holds that many records; when they cannot be had the pilot is told once and
    // the map works without one.
    explicit SMap(size_t traceCapacity = kTraceCapacity);
    SMap(const SMap&) = delete;
    SMap& operator=(const SMap&) = delete;
    virtual ~SMap();

    // The trace emptied, the screen's resolution read, the scale 1:30,000, the rotation applied.
    void Init();
    void ClearSprayTrace();
    // Accepted from 1:120 to 1:12,672,000: false (nothing changes) outside.
    bool SetScale(double ratio);
    // The rotation's coefficients again when it moved by more than 0.005 radians; the centre
    // latitude's cosine always.
    void Update();
    // Unrotated: east to the right, north up, about the screen centre.
    void LatLonToScreen(const tagLOC2& point, int& x, int& y) const;
    void ScreenToLatLon(int x, int y, tagLOC2& point) const;

    // One zoom step in (a smaller scale ratio) or out, from the first step not below the
    // current scale, kept inside the steps.
    void ZoomIn();
    void ZoomOut();
    void SetCentre(const SPosGps& fix);
    void SetScreenCentre(const RECT& rect);
    // A record onto the trace: false when there is no room (or no trace); the first time it is
    // full the pilot is told, once until the trace is cleared.
    bool AppendSprayTrace(const tagLOC2& aircraft, const tagLOC2& second, float heading, float value);
    // A sprayed quadrilateral filled in the shade of the applied rate (litres per hectare);
    // nothing when a corner lies within 3 degrees of 0, 0 (no fix).
    void DrawSprayedQuad(CDC* dc, const tagLOC2 (&corners)[4], double appliedRate);
    // Whether the point lands inside the screen rectangle (edges excluded on the right and
    // bottom, as a rectangle's pixels are).
    bool IsPointInRect(const tagLOC2& point, const RECT& rect) const;
    // The prescription map's first-chemical grid as greys on every second pixel of the clip
    // box, under the map's lock (50 ms).
    void DisplayFlowShading(CDC* dc);
    double GetLeftBoomOffset() const { return 0.0; }
    double GetRightBoomOffset() const { return 0.0; }

    // The grey of a cell code between the chemical's minimum and maximum, held to 0..255.
    static int ShadeGrey(int code, double minimum, double maximum);
    // The brush of a rate's shade fraction, 0 to 9.
    static int ShadeBrushIndex(double shade);

    bool HasTrace() const { return m_trace != nullptr; }
    size_t GetTraceCount() const { return m_traceCount; }
    const TraceRecord* GetTrace() const { return m_trace.get(); }
    double GetScale() const { return m_scale; }
    double GetPixelsPerDegree() const { return m_pixelsPerDegree; }
    bool IsInitialised() const { return m_initialised; }
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }
    const SPos& GetCentre() const { return m_centre; }
    void SetCentreLatLon(double latitude, double longitude);
    double m_rotation = 0.0;  // degrees
    double GetAppliedRotation() const { return m_appliedRotation; }
    // How the pilot is told that the trace is full; the program's confirm box unless a test
    // answers it.
    void SetTraceFullBoxForTest(std::function<void(const std::string&)> box) { m_traceFullBox = std::move(box); }

private:
    SPos m_centre;
    SPos m_last;
    double m_screenX = 100.0;
    double m_screenY = 100.0;
    double m_scale = 1000000.0;
    double m_pixelsPerDegree = 0.0;
    double m_appliedRotation = -1.0;
    double m_forwardCos = 1.0;
    double m_forwardSin = 0.0;
    double m_inverseCos = 1.0;
    double m_inverseSin = 0.0;
    double m_cosLat = 1.0;
    double m_inverseCosLat = 1.0;
    double m_aspect = 1.0;
    int m_pixelsPerInchX = 96;
    int m_pixelsPerInchY = 96;
    bool m_initialised = false;
    bool m_changed = false;
    bool m_traceFullShown = false;
    std::unique_ptr<TraceRecord[]> m_trace;
    size_t m_traceCapacity = 0;
    size_t m_traceCount = 0;
    size_t m_traceWrite = 0;
    CBrush m_shades[kShadeBrushes];
    std::function<void(const std::string&)> m_traceFullBox;
};

// The program's one map object.
extern SMap g_Map;
