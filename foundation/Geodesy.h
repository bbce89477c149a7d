#pragma once
// Field geometry on WGS-84 latitude/longitude: distances and bearings for guidance, points along
// a bearing, polygon area, centroid and containment, rectangle tests, clipping before drawing,
// validity tests and the text forms of coordinates.
//
// Everything works on a local plane (radii of curvature at the mean latitude, or a sphere of
// 6378137 m for dead reckoning): accurate over the few kilometres a field spans, and cheap
// enough to run for every fix and every item drawn. Latitude first in every pair; degrees,
// metres, hectares; bearings clockwise from north in [0, 360).
//
// The radius and cosine caches are kept per thread, and points are returned by value, so the
// UI, draw, flow and I/O threads never see each other's results.
#include <string>

#include "foundation/LocTypes.h"
#include "platform/kernel/WinDef.h"

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kSphereRadius = 6378137.0;

// One row per whole degree of latitude 0..90: prime-vertical radius N and meridian radius M,
// in whole metres, from the WGS-84 formulas.
struct EarthRadiiRow {
    int32_t primeVertical;
    int32_t meridian;
};
const EarthRadiiRow& EarthRadiiTableRow(int degree);

// Radii interpolated from the table at a latitude in radians, plus a height; either output may
// be null.
void EarthRadiiAt(double latRad, double height, double* meridian, double* primeVertical);

double LatLonDistance(double lat1, double lon1, double lat2, double lon2);
double LocDistance(const tagLOC2& a, const tagLOC2& b);
double LatLonBearing(double lat1, double lon1, double lat2, double lon2);
double LocBearing(const tagLOC2& from, const tagLOC2& to);

// Dead reckoning on the sphere: speed (m/s) for seconds along a bearing (degrees).
tagLOC2 OffsetLatLonBySpeed(double lat, double lon, double bearing, double speed, double seconds);
// The point a distance (metres) along a bearing (degrees).
tagLOC2 OffsetLatLon(const tagLOC2& point, double bearing, double distance);

bool SegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

bool LocInRect(const tagLOC2& point, const LOCRECT& rect);
bool SegmentCrossesLocRect(tagLOC2 a, tagLOC2 b, const LOCRECT& rect);
bool LocRectsOverlap(const LOCRECT& r1, const LOCRECT& r2);
// Grows the rectangle by a point; unusable points (class 2) are ignored.
void ExtendLocRect(LOCRECT& rect, const tagLOC2& point);
void UnionLocRect(LOCRECT& rect, const LOCRECT& other);

double PolygonAreaHa(const tagLOC2* points, int count);
tagLOC2& PolygonCentroid(tagLOC2& out, const tagLOC2* points, int count);
double TriangleSignedArea(const tagLOC2& p1, const tagLOC2& p2, const tagLOC2& p3);
tagLOC2& TriangleCentroid(tagLOC2& out, const tagLOC2& p1, const tagLOC2& p2, const tagLOC2& p3);
// Even-odd rule; the polygon closes itself.
bool PointInPolygon(const tagLOC2* vertices, int count, const tagLOC2& point);

// A position near 0/0 is taken for no fix at all.
bool IsUsableLatLon(double lat, double lon);
bool IsUsableLoc(const tagLOC2& point);
enum LatLonClass { kLatLonUsable = 0, kLatLonProjected = 1, kLatLonUnusable = 2 };
int ClassifyLatLon(double lat, double lon);
int ClassifyLoc(const tagLOC2& point);
bool IsValidLatitude(double value);
bool IsValidLongitude(double value);
bool IsLocRectValid(const LOCRECT& rect);

// An angle in (0, 360]; gives up after 99 steps on an angle too far out.
double WrapDegrees360(double angle);

// Text typed or read by the pilot ("4530.25N", "0453015.00W", "-45.5") to signed degrees;
// 0 when the text holds no number.
double ParseLatLon(const std::string& text);
// Style 1 degrees and decimal minutes, 2 degrees/minutes/seconds, else decimal degrees;
// degreeWidth 2 for a latitude, 3 for a longitude. Also stores the text in out.
std::string FormatLatLon(std::string& out, double value, int style, bool trim, int degreeWidth);
std::string TrimTrailingZeros(std::string& text);

// Asks the pilot whether to give up on a file whose numbers look like UTM or State Plane
// coordinates rather than degrees: the prompt's YES (abort) or NO (continue) answer.
int WarnProjectedCoordinates(const std::string& name, double x, double y);

// Cuts a screen segment to a rectangle whose edges belong to it: 0 inside and unchanged,
// 1 clipped, -1 outside. End 1 comes back as the upper end.
int ClipSegmentToRect(int& x1, int& y1, int& x2, int& y2, const RECT& rect);
// The same on latitude/longitude; end 1 comes back as the southern end.
int ClipSegmentToLocRect(double& lat1, double& lon1, double& lat2, double& lon2, const LOCRECT& rect);
// The two clippings above on end points.
int ClipSegmentPointsToRect(POINT& a, POINT& b, const RECT& rect);
int ClipSegmentPointsToLocRect(tagLOC2& a, tagLOC2& b, const LOCRECT& rect);
