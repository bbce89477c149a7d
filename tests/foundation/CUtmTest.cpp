/*
 * Checks CUtm's conversion from latitude and longitude to UTM easting and northing and back, with
 * the central meridian and hemisphere set on the object beforehand. Results land in the object's
 * members, so each check reads m_easting, m_northing, m_latitude or m_longitude after the call.
 * The tests cover known reference points, exactness on the central meridian, round-trip error
 * across a zone, the signs of the inverse, clamping of out-of-range input, and the footpoint fit
 * the inverse uses.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/CUtm.h"

namespace {

// The central meridian a user sets from a reference point.
double CentralMeridianOf(double longitude)
{
    // Zones are 6 degrees wide, counted from -180. For -93.5, 86.5 / 6 + 1 = 15.4 truncates to
    // zone 15, whose meridian is 6 * 15 - 183 = -93; 151.2 gives zone 56 and a meridian of 153.
    const int zone = static_cast<int>((longitude + 180.0) / 6.0 + 1.0);
    return 6.0 * zone - 183.0;
}

CUtm For(double referenceLat, double referenceLon)
{
    CUtm utm;
    utm.m_centralMeridian = CentralMeridianOf(referenceLon);
    utm.m_southern = referenceLat < 0;
    return utm;
}

// Ground distance in metres between two nearby points.
double Metres(double lat1, double lon1, double lat2, double lon2)
{
    const double north = (lat2 - lat1) * 111132.0;
    // A local flat-earth distance, close enough for round-trip errors of centimetres.
    const double east = (lon2 - lon1) * 111320.0 * std::cos(lat1 * M_PI / 180.0);
    return std::hypot(north, east);
}

TEST(CUtm, ReferencePointsGiveTheirEastingAndNorthing)
{
    // The southern case includes the usual 10,000,000 m false northing, and the equator on its own
    // meridian gives exactly 500000 and 0.
    const struct {
        double lat, lon, centralMeridian;
        int southern;
        double easting, northing, tolerance;
    } cases[] = {
        {45, -93, -93, 0, 500000.0, 4982950.40, 0.01},
        {-33.9, 151.2, 153, 1, 333568.94, 6247473.34, 0.01},
        {0, 3, 3, 0, 500000.0, 0.0, 1e-9},
    };
    for (const auto& c : cases) {
        CUtm utm;
        utm.m_centralMeridian = c.centralMeridian;
        utm.m_southern = c.southern;
        // LatLonToUtm returns the object itself, which is checked by address.
        CUtm& same = utm.LatLonToUtm(c.lat, c.lon);
        EXPECT_EQ(&same, &utm);
        EXPECT_NEAR(utm.m_easting, c.easting, c.tolerance) << c.lat;
        EXPECT_NEAR(utm.m_northing, c.northing, c.tolerance) << c.lat;
    }
    EXPECT_EQ(CentralMeridianOf(-93.5), -93);
    EXPECT_EQ(CentralMeridianOf(151.2), 153);
    // A new object has zone 0: its central meridian is -183 until the user sets it.
    EXPECT_EQ(CUtm().m_centralMeridian, -183);
}

TEST(CUtm, OnTheCentralMeridianEastingAndLongitudeAreExact)
{
    for (double lat : {-60.0, -12.5, 0.0, 33.3, 64.9}) {
        CUtm utm = For(lat, 27.0);
        utm.LatLonToUtm(lat, 27.0);
        // Equality is exact: on the meridian the easting is the false easting with no rounding.
        EXPECT_EQ(utm.m_easting, 500000.0) << lat;
        utm.UtmToLatLon(utm.m_easting, utm.m_northing);
        EXPECT_EQ(utm.m_longitude, 27.0) << lat;
    }
}

// Round trips across the whole zone (three degrees either side of the central meridian). The
// fitted footpoint polynomial holds 0.1 m to 65 degrees of latitude; toward 84 degrees, the
// end of UTM, it drifts to about 0.17 m.
TEST(CUtm, RoundTripsAcrossTheZoneInBothHemispheres)
{
    const struct {
        double fromLat, toLat, bound;
    } bands[] = {{0, 65, 0.1}, {65, 84, 0.2}};
    for (const auto& band : bands) {
        for (int southern = 0; southern < 2; ++southern) {
            double worst = 0;
            for (double lat = band.fromLat; lat <= band.toLat; lat += 0.25) {
                const double signedLat = southern ? -lat : lat;
                for (double offset = -3.0; offset <= 3.0; offset += 0.2) {
                    // A reference at -117 gives zone 11's meridian, -117, for every sample, so the
                    // offsets run three degrees either side of it.
                    CUtm utm = For(southern ? -1 : 1, -117.0);
                    const double lon = -117.0 + offset;
                    utm.LatLonToUtm(signedLat, lon);
                    utm.UtmToLatLon(utm.m_easting, utm.m_northing);
                    worst = std::max(worst, Metres(signedLat, lon, utm.m_latitude, utm.m_longitude));
                }
            }
            EXPECT_LT(worst, band.bound) << band.fromLat << "-" << band.toLat << " southern " << southern;
        }
    }
}

TEST(CUtm, InverseSignsAndHemispheres)
{
    CUtm south;
    south.m_centralMeridian = 153;
    south.m_southern = 1;
    // In the southern hemisphere a northing of 10,000,000 is the equator.
    south.UtmToLatLon(500000, 10000000);
    EXPECT_NEAR(south.m_latitude, 0.0, 1e-6);
    south.UtmToLatLon(500000, 9000000);
    EXPECT_LT(south.m_latitude, -9.0);
    south.UtmToLatLon(400000, 6247473);
    EXPECT_LT(south.m_longitude, 153);
    EXPECT_LT(south.m_latitude, -33);

    CUtm north = For(45, -93);
    north.UtmToLatLon(400000, 4982950.4);
    EXPECT_LT(north.m_longitude, -93);
    EXPECT_GT(north.m_latitude, 44.9);
    north.UtmToLatLon(600000, 4982950.4);
    EXPECT_GT(north.m_longitude, -93);
    // A point of the neighbouring zone keeps the reference zone's meridian.
    north.LatLonToUtm(45, -86.5);
    north.UtmToLatLon(north.m_easting, north.m_northing);
    // -86.5 lies 6.5 degrees from -93, outside the zone, yet the round trip still holds to 1e-5
    // degrees.
    EXPECT_NEAR(north.m_longitude, -86.5, 1e-5);
}

TEST(CUtm, ResultsAreLimited)
{
    const struct {
        double easting, northing;
        int southern;
        double lat, lon;
    } cases[] = {
        {1e9, 1e8, 0, 180.0, -360.0},
        {-1e9, 0, 0, -180.0, -360.0},
        {-1e9, 5e7, 1, 180.0, 360.0},
    };
    // Input far out of range is clamped: latitude to 180 or -180 and longitude to 360 or -360,
    // with the signs the cases list.
    for (const auto& c : cases) {
        CUtm utm;
        utm.m_centralMeridian = -93;
        utm.m_southern = c.southern;
        utm.UtmToLatLon(c.easting, c.northing);
        EXPECT_EQ(utm.m_latitude, c.lat) << c.easting << " " << c.northing;
        EXPECT_EQ(utm.m_longitude, c.lon) << c.easting << " " << c.northing;
    }
}

TEST(CUtm, TheFootpointFitInvertsTheMeridianArc)
{
    CUtm utm;
    // Up to 82.5 degrees, FootpointLatitude recovers each latitude from its meridian distance
    // within 2e-6 degrees.
    for (double lat = 0; lat < 85; lat += 2.5)
        EXPECT_NEAR(utm.FootpointLatitude(utm.MeridianDistance(lat)), lat, 2e-6) << lat;
}

}  // namespace
