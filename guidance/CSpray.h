#pragma once
// What the spraying itself tells the guidance. The document samples it once per fix while the
// spray is on: the pass being flown is counted as sprayed when spraying starts on it, a pass
// that was sprayed before raises the double-spray warning, and so does a turn while spraying
// (more than 90 degrees of heading swept on one pass). The warning goes to the map, to the
// lightbar's indicator 4, to both or to neither, as the pilot chose.
//
// User-interface thread only: the view's per-fix tick and the swathing controller.

// "Double Spray Warning" of [SwathDoc], stored by name.
enum DoubleSprayWarning : int {
    DSW_BOTH = 0,      // "ON - Both"
    DSW_LIGHTBAR = 1,  // "ON - Lightbar Warning"
    DSW_SCREEN = 2,    // "ON - Screen Warning"
    DSW_OFF = 3,       // "OFF"
};

class CSpray {
public:
    static constexpr const char* kWarningNames[] = {"ON - Both", "ON - Lightbar Warning", "ON - Screen Warning",
                                                   "OFF", nullptr};
    // The lightbar indicator that shows the warning.
    static constexpr int kWarningIndicator = 4;

    CSpray() = default;
    virtual ~CSpray() = default;

    // Arms tracking for a new pass: the next sample opens it. Called whenever the current pass
    // is set while guidance is engaged.
    void StartTracking();
    // Disarms tracking (the capture was reset).
    void StopTracking();
    // One sample while the spray is on.
    void Update();
    void SetOverlapWarning(bool on);

    int GetWarningMode() const { return m_warningMode; }
    void SetWarningMode(int mode) { m_warningMode = mode; }
    bool IsArmed() const { return m_armed != 0; }
    bool IsCounted() const { return m_counted != 0; }
    // The controller marks a pass already counted (or not) when it captures, loads or resets a
    // pattern, and starts the heading interval at the current heading.
    void SetCounted(bool counted) { m_counted = counted ? 1 : 0; }
    void SetHeadingExtremes(double heading)
    {
        m_headingMax = heading;
        m_headingMin = heading;
    }
    double GetHeadingMax() const { return m_headingMax; }
    double GetHeadingMin() const { return m_headingMin; }
    bool IsLightbarWarningOn() const { return m_lightbarWarningOn != 0; }

private:
    int m_warningMode = DSW_BOTH;
    unsigned char m_lightbarWarningOn = 0;
    double m_headingMax = 0.0;  // degrees
    double m_headingMin = 0.0;
    unsigned char m_counted = 0;
    unsigned char m_armed = 0;
    unsigned char m_firstSample = 1;
};
