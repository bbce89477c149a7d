#pragma once
// WGS-84 latitude/longitude to Universal Transverse Mercator and back, for the metric plane
// work of the guidance: polygon areas and rotating or shifting an A/B line. The user sets the
// central meridian and the hemisphere from a reference point of the area and then converts
// every point of that area with the same object, even points of a neighbouring zone.
//
// Forward: Redfearn's series to the eighth power of the longitude difference. Inverse: the
// footpoint latitude from a degree-6 polynomial fitted to the meridian arc when the object is
// built, then the classic series written with the sine of one minute of arc. The fit holds to
// 0.1 m up to about 65 degrees of latitude and loosens toward the poles.
//
// One object serves one thread: results and working values are members.
#include "platform/kernel/CObject.h"

class CUtm : public CObject {
public:
    CUtm();
    ~CUtm() override = default;

    // Easting and northing (metres) into m_easting and m_northing; returns the object.
    virtual CUtm& LatLonToUtm(double latitude, double longitude);
    // Latitude and longitude (degrees) into m_latitude and m_longitude; easting first.
    virtual void UtmToLatLon(double easting, double northing);

    // The footpoint latitude (degrees) of a scaled meridian distance, from the fitted
    // polynomial.
    double FootpointLatitude(double meridianDistance) const;
    // The meridian distance (metres, scaled by k0) of a latitude in degrees.
    double MeridianDistance(double latitudeDegrees) const;

    // Results.
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    double m_northing = 0.0;
    double m_easting = 0.0;
    // Set by the user before converting: the southern flag (reference latitude below 0) and
    // the central meridian, 6 x zone - 183 with zone = int((longitude + 180) / 6 + 1).
    int m_southern = 0;
    double m_centralMeridian = 0.0;

    // Meridian-arc coefficients of the forward direction.
    static constexpr double A0 = 0.99832429843;
    static constexpr double A2 = 0.002514607112;
    static constexpr double A4 = 2.6391109491e-06;
    static constexpr double A6 = 3.4466482108e-09;
    static constexpr double A8 = 4.8266084519e-12;
    // The footpoint polynomial c0 + c1 x + ... + c6 x^6, fitted at construction.
    double m_c[7] = {};

    // Never set by any user: the central meridian formed from it is replaced before use.
    int m_zone = 0;

    static constexpr double kA = 6378137.0;
    static constexpr double kInverseFlattening = 298.257223563;
    static constexpr double kK0 = 0.9996;
    static constexpr double kFalseEasting = 500000.0;
    static constexpr double kSouthernFalseNorthing = 10000000.0;

    double m_flattening = 0.0;
    double m_b = 0.0;
    double m_e2 = 0.006694379990141303;
    double m_falseNorthing = 0.0;
    double m_ep2 = 0.0;  // second eccentricity squared
    double m_ep4 = 0.0;
    double m_e4 = 0.0;
    double m_e6 = 0.0;
    double m_k02 = 0.0, m_k03 = 0.0, m_k04 = 0.0, m_k05 = 0.0, m_k06 = 0.0;
    double m_sin1 = 0.0;  // sine of one minute of arc
    double m_M0 = 0.0, m_M2 = 0.0, m_M4 = 0.0, m_M6 = 0.0;

private:
    void FitFootpointPolynomial();
};
