#pragma once
// Converts one latitude/longitude at a time to window pixels and back for a moving map: a local
// flat projection around a centre, at a map scale, rotated so that the course can point up. Its
// matrices are built once per change of the settings (BuildMatrix, BuildInverseMatrix).
#include <cstdint>

#include "cv_util1/CvUtil1Api.h"

class CV_UTIL1_API CLatLon2XY {
public:
    CLatLon2XY();
    CLatLon2XY(const CLatLon2XY&) = default;
    ~CLatLon2XY();
    CLatLon2XY& operator=(const CLatLon2XY& other);

    // Rotation 360 - course, so the course points up.
    void SetCourse(double course);
    void SetCenterLatLon(double lat, double lon);
    void SetCenterXY(int32_t x, int32_t y);
    // Pixels per degree of latitude: LOGPIXELSY * 4374792 / d.
    void SetScale(double d);

    // Both must run again after any setter, before the next conversion; until the first run a
    // conversion gives the centre.
    void BuildMatrix();
    void BuildInverseMatrix();

    void CalcXY(double lat, double lon, int32_t* x, int32_t* y);
    void CalcLatLon(int32_t x, int32_t y, double* lat, double* lon);

private:
    double m_dInverseEastFactor = 0.0;
    double m_dInverseMatrix[4] = {0.0, 0.0, 0.0, 0.0};
    double m_dEastFactor = 0.0;
    double m_dMatrix[4] = {0.0, 0.0, 0.0, 0.0};
    double m_dAspect = 1.0;
    int m_iLogPixelsY = 96;
    int m_iLogPixelsX = 96;
    double m_dScale = 1000.0;
    double m_dCenterY = 100.0;
    double m_dCenterX = 100.0;
    double m_dLon0;
    double m_dLat0;
    double m_dRotation = 0.0;
};
