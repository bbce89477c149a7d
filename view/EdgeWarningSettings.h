#pragma once
// The edge warning: tells the pilot the aircraft is about to leave the field, while the time to
// the field edge (or the distance to it) lies inside a configured window. The document computes
// the time and distance ahead; the view's lightbar update asks Test once per fix and lights the
// warning LEDs and the on-screen lightbar's flash from the answer. [EdgeWarning] keeps the
// configuration; the document's settings load and save run its table.
//
// User-interface thread: the lightbar update, the settings load and save and the setup page.
class EdgeWarningSettings {
public:
    static constexpr int kOff = 0;
    static constexpr int kByTime = 1;
    static constexpr int kByDistance = 2;

    EdgeWarningSettings() = default;
    virtual ~EdgeWarningSettings() = default;

    // Whether to warn: inside (end, start), both open, and ahead of the aircraft (a negative
    // time or distance says there is no edge ahead).
    bool Test(double timeToEdge, double distanceToEdge) const;
    // [EdgeWarning] read.
    void Load();
    // [EdgeWarning] in SIniFile::Process's modes: 0 read, 1 write, 2 defaults.
    void Serialize(int mode);
    // 0 off, 1 by time, 2 by distance; any other value is ignored.
    void SetType(int type);
    // The type with its window: 1 the times, 2 the distances, 0 only the type; others nothing.
    void SetRange(int type, double start, double end);

    int Type = kOff;
    double StartTime = 999.99;  // seconds
    double EndTime = 0.0;
    double StartDist = 9999.99;  // metres
    double EndDist = 0.0;
};

extern EdgeWarningSettings g_EdgeWarning;
