#pragma once
// The one latitude/longitude-to-screen transform of the moving map. A flat projection about the
// map centre: latitude and longitude differences become pixels (longitude shortened by the
// cosine of the centre latitude and the pixel aspect), turned by the map's heading and placed
// about a screen centre. Every map layer draws through it, the camera places the map with it and
// the mouse handling converts screen points back through it. Exact to the pixel over the few
// kilometres a screen shows; a conversion is a handful of multiplications.
//
// Threads: the draw thread (the angle and the camera's centre and scale, once a frame) and the
// user-interface thread (zoom, pan, clicks) both write and read it. Every operation runs under
// the transform's own lock, and every setter rebuilds the matrices before it lets go, so a
// reader sees the whole old transform or the whole new one, never a mix.
#include <mutex>

#include "foundation/LocTypes.h"
#include "platform/kernel/WinDef.h"

class SViewTransform {
public:
    // Inches of ground per degree of latitude (111119.77 m).
    static constexpr double kInchesPerDegree = 4374794.094488189;

    // The screen's pixels per inch, angle 0, centre 33.535 / -111.926 on pixel (100, 100),
    // scale 1:1000.
    SViewTransform();
    SViewTransform(const SViewTransform&) = delete;
    SViewTransform& operator=(const SViewTransform&) = delete;

    // The map heading (degrees) that points up the screen.
    void SetAngle(double heading);
    // A scale ratio is ground length per screen length (2000 means 1:2000). A ratio that is not
    // a positive number leaves the scale as it was.
    void SetScale(double scaleRatio);
    // Rebuilds the matrices and the longitude factors from the angle, the scale and the centre
    // latitude. The setters do it themselves; the camera calls it once a frame all the same.
    void Update();

    void SetCentre(double latitude, double longitude);
    tagLOC2 GetCentre() const;
    void SetScreenCentre(int x, int y);
    POINT GetScreenCentre() const;
    int GetCentreY() const;
    // The rotation in radians: (360 - heading) x pi / 180.
    double GetAngle() const;
    double GetPixelsPerDegree() const;
    int GetPixelsPerInchX() const { return m_ppiX; }
    int GetPixelsPerInchY() const { return m_ppiY; }

    // The pixel a ground point is drawn at; coordinates beyond the 32-bit range are held at
    // its ends.
    void LatLonToScreen(const tagLOC2& point, int& x, int& y) const;
    // The same for many points under one take of the lock, all with the same transform.
    void LatLonToScreen(const tagLOC2* points, int count, POINT* pixels) const;
    // The transform as it stands, placing points as LatLonToScreen does without the lock: a
    // layer that places thousands of points takes one, and all of them share one transform.
    class Placement {
    public:
        POINT Place(const tagLOC2& point) const;
        void Place(const tagLOC2* points, int count, POINT* pixels) const;

    private:
        friend class SViewTransform;
        POINT PlaceOne(const tagLOC2& point) const;
        double m_centreLat = 0.0, m_centreLon = 0.0;
        double m_lonFactor = 1.0;
        double m_m00 = 0.0, m_m01 = 0.0, m_m10 = 0.0, m_m11 = 0.0;
        int m_screenX = 0, m_screenY = 0;
    };
    Placement GetPlacement() const;
    // The screen-to-ground conversion the drawing code was built with: on a rotated map it turns
    // the other way than LatLonToScreen, returning the ground point that LatLonToScreen would
    // draw at (x, y) with the opposite angle. Distances between converted points are right.
    void ScreenToLatLon(int x, int y, tagLOC2& point) const;
    // The ground point that LatLonToScreen draws at (x, y) at any angle: what the pilot sees
    // there. The camera's pan and recentre steps and the visible box use it.
    void ScreenToShownLatLon(int x, int y, tagLOC2& point) const;

private:
    // Both with the lock held.
    void Rebuild();
    tagLOC2 Inverse(double dx, double dy, bool shown) const;

    mutable std::mutex m_lock;
    double m_angle = 0.0;           // radians
    double m_appliedAngle = 100.0;  // what the matrices were last built with
    double m_pixelsPerDegree = 0.0;
    int m_screenX = 100;
    int m_screenY = 100;
    double m_centreLat = 33.535;
    double m_centreLon = -111.926;
    double m_m00 = 0.0, m_m01 = 0.0, m_m10 = 0.0, m_m11 = 0.0;
    double m_lonFactor = 1.0;
    double m_i00 = 0.0, m_i01 = 0.0, m_i10 = 0.0, m_i11 = 0.0;
    double m_invLonFactor = 1.0;
    double m_aspect = 1.0;
    int m_ppiX = 96;
    int m_ppiY = 96;
};

// The map's transform, for the whole process.
extern SViewTransform g_ViewTransform;
