/*
 * Converts between WGS-84 latitude/longitude in degrees and UTM easting/northing in metres for a
 * central meridian and hemisphere held in public members. The constructor derives the ellipsoid
 * constants and the powers of kK0, then fits the footpoint polynomial once. LatLonToUtm runs the
 * forward series, and UtmToLatLon runs the inverse series starting from that polynomial. Both
 * write their results into members instead of returning them. Both read m_southern and
 * m_centralMeridian as they stand at the call, so these must be set before converting.
 */
#include "foundation/CUtm.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadians = 0.017453292519943295;

}  // namespace

// Order matters here: m_M0 to m_M6 must be set before FitFootpointPolynomial, because it samples
// MeridianDistance, which reads them.
CUtm::CUtm()
{
    m_centralMeridian = 6.0 * m_zone - 183.0;
    m_k02 = kK0 * kK0;
    m_k03 = m_k02 * kK0;
    m_k04 = m_k02 * m_k02;
    m_k05 = m_k03 * m_k02;
    m_k06 = m_k03 * m_k03;
    // kRadians / 60 is one minute of arc in radians; dividing a radian term by its sine turns it
    // into minutes of arc.
    m_sin1 = std::sin(kRadians * 0.016666666666666666);

    m_flattening = 1.0 / kInverseFlattening;
    m_b = (1.0 - m_flattening) * kA;
    m_e2 = 1.0 - (m_b * m_b) / (kA * kA);
    m_ep2 = m_e2 / (1.0 - m_e2);
    m_ep4 = m_ep2 * m_ep2;
    m_e4 = m_e2 * m_e2;
    m_e6 = m_e2 * m_e4;

    // Coefficients of the arc as M0·phi + M2·sin 2phi + M4·sin 4phi + M6·sin 6phi, which
    // MeridianDistance evaluates; the forward direction uses the static A0 to A8 instead.
    m_M0 = kA * (1.0 - m_e2 / 4.0 - 3.0 * m_e4 / 64.0 - 5.0 * m_e6 / 256.0);
    m_M2 = -kA * (3.0 * m_e2 / 8.0 + 3.0 * m_e4 / 32.0 + 45.0 * m_e6 / 1024.0);
    m_M4 = kA * (15.0 * m_e4 / 256.0 + 45.0 * m_e6 / 1024.0);
    m_M6 = -35.0 * kA * m_e6 / 3072.0;

    FitFootpointPolynomial();
}

double CUtm::MeridianDistance(double latitudeDegrees) const
{
    const double phi = latitudeDegrees * kRadians;
    return kK0 * (m_M0 * phi + m_M2 * std::sin(2 * phi) + m_M4 * std::sin(4 * phi) + m_M6 * std::sin(6 * phi));
}

// Least squares of latitude against meridian distance over 0, 5, ... 85 degrees, solved by
// Gauss-Jordan elimination on the normal equations. The sums reach 1e92 at the twelfth power;
// the elimination needs no pivoting because the diagonal dominates.
void CUtm::FitFootpointPolynomial()
{
    // s[p] sums x^p up to the twelfth power and t[p] sums degrees·x^p up to the sixth: the entries
    // of the normal equations for seven coefficients over 18 samples.
    double s[13] = {};
    double t[7] = {};
    for (int degrees = 0; degrees < 90; degrees += 5) {
        const double x = MeridianDistance(degrees);
        double power = 1.0;
        for (int p = 0; p <= 12; ++p) {
            s[p] += power;
            if (p <= 6)
                t[p] += degrees * power;
            power *= x;
        }
    }
    // Row p stands for power 6 - p, so m[p][q] = s[12 - p - q] and the right-hand side is t[6 -
    // p]; this is why the solution in column 7 is copied back reversed.
    double m[7][8];
    for (int p = 0; p < 7; ++p) {
        for (int q = 0; q < 7; ++q)
            m[p][q] = s[12 - p - q];
        m[p][7] = t[6 - p];
    }
    for (int p = 0; p < 7; ++p) {
        const double pivot = m[p][p];
        for (int q = 0; q < 8; ++q)
            m[p][q] /= pivot;
        for (int r = 0; r < 7; ++r) {
            if (r == p)
                continue;
            const double factor = m[r][p];
            for (int q = 0; q < 8; ++q)
                m[r][q] -= factor * m[p][q];
        }
    }
    for (int p = 0; p < 7; ++p)
        m_c[6 - p] = m[p][7];
}

// Horner's scheme from m_c[6] down, so m_c[i] multiplies x^i; for x = 0 it returns m_c[0], the
// fitted value at the equator.
double CUtm::FootpointLatitude(double x) const
{
    double value = 0.0;
    for (int i = 6; i >= 0; --i)
        value = value * x + m_c[i];
    return value;
}

CUtm& CUtm::LatLonToUtm(double latitude, double longitude)
{
    m_falseNorthing = m_southern ? kSouthernFalseNorthing : 0.0;
    const double phi = latitude * kRadians;
    const double m = kA * (A0 * phi - A2 * std::sin(2 * phi) + A4 * std::sin(4 * phi) - A6 * std::sin(6 * phi) +
                           A8 * std::sin(8 * phi));
    // w is the longitude difference from the central meridian in radians; on that meridian w = 0,
    // so the easting is exactly kFalseEasting and the northing kK0·m plus the false northing.
    const double w = longitude * kRadians - m_centralMeridian * kRadians;
    const double s = std::sin(phi);
    const double c = std::cos(phi);
    const double t = s / c;
    const double nu = kA / std::sqrt(1.0 - m_e2 * s * s);
    const double rho = kA * (1.0 - m_e2) / std::pow(1.0 - m_e2 * s * s, 1.5);
    const double psi = nu / rho;

    const double w2 = w * w, w3 = w2 * w, w4 = w2 * w2, w5 = w4 * w, w6 = w3 * w3, w7 = w6 * w, w8 = w4 * w4;
    const double c3 = c * c * c, c5 = c3 * c * c, c7 = c5 * c * c;
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double psi2 = psi * psi, psi3 = psi2 * psi, psi4 = psi2 * psi2;

    m_northing = kK0 * (m + nu * s * c * w2 / 2.0 + nu * s * c3 * w4 / 24.0 * (4 * psi2 + psi - t2) +
                        nu * s * c5 * w6 / 720.0 *
                            (8 * psi4 * (11 - 24 * t2) - 28 * psi3 * (1 - 6 * t2) + psi2 * (1 - 32 * t2) -
                             2 * psi * t2 + t4) +
                        nu * s * c7 * w8 / 40320.0 * (1385 - 3111 * t2 + 543 * t4 - t6)) +
                 m_falseNorthing;
    m_easting = kK0 * (nu * c * w + nu * c3 * w3 / 6.0 * (psi - t2) +
                       nu * c5 * w5 / 120.0 * (4 * psi3 * (1 - 6 * t2) + psi2 * (1 + 8 * t2) - 2 * psi * t2 + t4) +
                       nu * c7 * w7 / 5040.0 * (61 - 479 * t2 + 179 * t4 - t6)) +
                kFalseEasting;
    return *this;
}

void CUtm::UtmToLatLon(double easting, double northing)
{
    // In the south the northing becomes a distance south of the equator, the footpoint is found
    // for that positive distance, and the sign is restored at the end: northing 9,000,000 gives n
    // = 1,000,000, a footpoint near 9 degrees and a latitude near -9.
    double n = northing;
    if (m_southern) {
        m_falseNorthing = kSouthernFalseNorthing;
        n = kSouthernFalseNorthing - northing;
    } else {
        m_falseNorthing = 0.0;
    }
    const double footDegrees = FootpointLatitude(n);
    const double phi = footDegrees * kRadians;
    const double x = easting - kFalseEasting;
    // The series run on the absolute offset l; sign only places the longitude east or west of the
    // central meridian, since the latitude terms use even powers of l.
    const double sign = x < 0 ? -1.0 : 1.0;
    const double l = std::fabs(x);

    const double s = std::sin(phi);
    const double c = std::cos(phi);
    const double sec = 1.0 / c;
    const double t = std::tan(phi);
    const double nu = kA / std::sqrt(1.0 - m_e2 * s * s);
    const double eta2 = m_ep2 * c * c;
    const double t2 = t * t, t4 = t2 * t2;
    const double s2 = s * s, c2 = c * c, c4 = c2 * c2;
    const double nu2 = nu * nu, nu3 = nu2 * nu, nu4 = nu2 * nu2, nu5 = nu4 * nu, nu6 = nu3 * nu3;
    const double l2 = l * l, l3 = l2 * l, l4 = l2 * l2, l5 = l4 * l, l6 = l3 * l3;

    // t7, t8 and t9 correct the latitude and l1, lt3 and lt5 give the longitude, each divided by
    // m_sin1 and a power of kK0 to turn grid metres into minutes; t9 and lt5 already carry their
    // power of l.
    const double t7 = t * (1 + eta2) / (2 * nu2 * m_sin1 * m_k02);
    const double t8 = t * (5 + 3 * t2 + 6 * m_ep2 * c2 - 6 * m_ep2 * s2 - 3 * m_ep4 * c4 - 9 * m_ep4 * c2 * s2) /
                      (24 * nu4 * m_sin1 * m_k04);
    const double t9 = t * l6 * (61 + 90 * t2 + 45 * t4 + 107 * m_ep2 * c2 - 162 * m_ep4 * s2 - 45 * m_ep2 * t2 * s2) /
                      (720 * nu6 * m_sin1 * m_k06);
    const double l1 = sec / (nu * m_sin1 * kK0);
    const double lt3 = sec * (1 + 2 * t2 + eta2) / (6 * nu3 * m_sin1 * m_k03);
    const double lt5 = sec * l5 * (5 + 28 * t2 + 24 * t4 + 6 * m_ep2 * c2 + 8 * m_ep2 * s2) /
                       (120 * nu5 * m_sin1 * m_k05);

    // The series give minutes of arc.
    double latitude = footDegrees + (t8 * l4 - t7 * l2 - t9) / 60.0;
    latitude = std::clamp(latitude, -180.0, 180.0);
    if (m_falseNorthing != 0.0)
        latitude = -latitude;
    m_latitude = latitude;
    m_longitude = std::clamp(m_centralMeridian + sign * (l1 * l - lt3 * l3 + lt5) / 60.0, -360.0, 360.0);
}
