/*
 * Gauss-Jordan solving with full pivoting underlies two least-squares fits: a circle through
 * recent positions, and a polynomial through each of two sampled series. Positions live in two
 * parallel vectors that AddSample fills as a ring and FitTurn fills as a sliding window; both
 * write the same vectors, and the circle fit always takes element 0 as its origin. The series live
 * in the fixed array m_series. Free releases the vectors but keeps the capacity, so the next
 * AddSample or FitTurn rebuilds them at the old size.
 */
#include "foundation/CGaussJordan.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kRadians = 0.017453292519943295;
constexpr double kMetresPerDegree = 111119.77;
constexpr double kNoTurnRadius = 1e8;
constexpr double kTurnRadius = 10000.0;
constexpr double kLargestDeterminant = 1e100;
constexpr int kFewestCircleSamples = 26;
constexpr int kMostTerms = 8;

}  // namespace

CGaussJordan::CGaussJordan()
{
    Init(10);
}

CGaussJordan::CGaussJordan(int n)
{
    Init(n);
}

CGaussJordan::CGaussJordan(int n, int terms) : m_terms(terms)
{
    Init(n);
}

CGaussJordan::~CGaussJordan()
{
    Free();
}

void CGaussJordan::Init(int n)
{
    m_capacity = std::max(n, 1);
    m_samplesAdded = 0;
    m_write = 0;
    m_stored = 0;
    m_latitudes.assign(m_capacity, 0.0);
    m_longitudes.assign(m_capacity, 0.0);
}

void CGaussJordan::Free()
{
    m_samplesAdded = 0;
    m_write = 0;
    m_stored = 0;
    m_latitudes.clear();
    m_longitudes.clear();
    m_latitudes.shrink_to_fit();
    m_longitudes.shrink_to_fit();
}

bool CGaussJordan::Solve(const double* a, const double* b, int n, double* x, double* work, double* det)
{
    if (n < 1)
        return false;
    std::vector<int> pivotColumn(n), pivotRow(n), pivoted(n, 0);
    std::copy(a, a + n * n, work);
    std::copy(b, b + n, x);
    double d = 1.0;
    auto at = [&](int row, int column) -> double& { return work[row * n + column]; };
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        int row = -1, column = -1;
        for (int j = 0; j < n; ++j) {
            if (pivoted[j])
                continue;
            for (int k = 0; k < n; ++k) {
                if (!pivoted[k] && std::fabs(at(j, k)) > big) {
                    big = std::fabs(at(j, k));
                    row = j;
                    column = k;
                }
            }
        }
        // No element left that is not zero (or every one is NaN): the matrix is singular, and
        // dividing would only spread infinities through the results.
        if (row < 0 || !std::isfinite(big)) {
            if (det)
                *det = 0.0;
            return false;
        }
        pivoted[column] = 1;
        if (row != column) {
            for (int k = 0; k < n; ++k)
                std::swap(at(row, k), at(column, k));
            std::swap(x[row], x[column]);
            d = -d;
        }
        pivotRow[i] = row;
        pivotColumn[i] = column;
        const double pivot = at(column, column);
        // The determinant is the product of the pivots with one sign change per swap, and the cap
        // limits it only from above. Example: pivots 2 and 3 with one swap give -6.
        d = std::min(d * pivot, kLargestDeterminant);
        const double inverse = 1.0 / pivot;
        // Storing 1 before scaling the row leaves 1/pivot in the pivot's place, which is how work
        // ends up holding the inverse instead of the identity.
        at(column, column) = 1.0;
        for (int k = 0; k < n; ++k)
            at(column, k) *= inverse;
        x[column] *= inverse;
        for (int other = 0; other < n; ++other) {
            if (other == column)
                continue;
            const double factor = at(other, column);
            at(other, column) = 0.0;
            for (int k = 0; k < n; ++k)
                at(other, k) -= at(column, k) * factor;
            x[other] -= x[column] * factor;
        }
    }
    // Undoing the row swaps as column swaps, last first, restores the inverse's columns to the
    // order of A.
    for (int l = n - 1; l >= 0; --l) {
        if (pivotRow[l] != pivotColumn[l])
            for (int k = 0; k < n; ++k)
                std::swap(at(k, pivotRow[l]), at(k, pivotColumn[l]));
    }
    if (det)
        *det = d;
    return true;
}

void CGaussJordan::AddSample(double latitude, double longitude)
{
    if (m_latitudes.empty())
        Init(m_capacity);
    m_latitudes[m_write] = latitude;
    m_longitudes[m_write] = longitude;
    // m_stored grows to the capacity and stays there while m_write wraps, so once the ring is full
    // each new position replaces the oldest.
    m_stored = std::min(m_stored + 1, m_capacity);
    if (++m_write >= m_capacity)
        m_write = 0;
}

bool CGaussJordan::FitCircle(double& centreLatitude, double& centreLongitude, double& radius)
{
    // With a capacity under 26 the ring never holds enough positions, so no circle is ever fitted.
    if (m_stored < kFewestCircleSamples ||
        !FitCircleOver(m_stored, centreLatitude, centreLongitude, radius)) {
        centreLatitude = centreLongitude = radius = 0.0;
        return false;
    }
    return true;
}

// Least squares of dy against (1, dx, dx^2 + dy^2) on the local plane of the first sample, in
// degrees of latitude: the circle (dx - k)^2 + (dy - h)^2 = r^2 solved for dy.
bool CGaussJordan::FitCircleOver(int count, double& centreLatitude, double& centreLongitude, double& radius)
{
    if (count < 3 || static_cast<size_t>(count) > m_latitudes.size())
        return false;
    const double lat0 = m_latitudes[0];
    const double lon0 = m_longitudes[0];
    const double c = std::cos(lat0 * kRadians);
    double normal[9] = {};
    double rhs[3] = {};
    for (int i = 0; i < count; ++i) {
        const double dx = m_latitudes[i] - lat0;
        // Longitude differences are scaled by the cosine of the origin's latitude so both axes are
        // in degrees of latitude; the centre's longitude divides the cosine back out.
        const double dy = (m_longitudes[i] - lon0) * c;
        const double basis[3] = {1.0, dx, dx * dx + dy * dy};
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k)
                normal[j * 3 + k] += basis[j] * basis[k];
            rhs[j] += basis[j] * dy;
        }
    }
    double coefficients[3], inverse[9], det = 0.0;
    if (!Solve(normal, rhs, 3, coefficients, inverse, &det) || coefficients[2] == 0.0)
        return false;
    // The fit gives dy = c0 + c1 dx + c2 (dx^2 + dy^2). Expanding the circle and dividing by 2h
    // gives c2 = 1/(2h), c1 = -k/h and c0 = (k^2 + h^2 - r^2)/(2h), which these three lines
    // invert. Example: c0 = 0.5, c1 = -1, c2 = 0.5 give h = 1, k = 1, r = 1.
    const double h = 1.0 / (2.0 * coefficients[2]);
    const double k = -0.5 * coefficients[1] / coefficients[2];
    const double r = std::sqrt(k * k + h * h - 2.0 * h * coefficients[0]);
    if (!std::isfinite(h) || !std::isfinite(k) || !std::isfinite(r) || c == 0.0)
        return false;
    centreLongitude = h / c + lon0;
    centreLatitude = k + lat0;
    radius = r * kMetresPerDegree;
    return true;
}

bool CGaussJordan::FitTurn(double latitude, double longitude, double heading, double& centreLatitude,
                           double& centreLongitude, double& radius, double& relativeBearing)
{
    m_terms = std::min(m_terms, kMostTerms);
    if (m_latitudes.empty())
        Init(m_capacity);
    const int n = m_capacity;
    // The window slides by one: each position moves down a slot and the new one takes the last, so
    // in this use element 0, the fit's origin, is the oldest of the window.
    std::move(m_latitudes.begin() + 1, m_latitudes.end(), m_latitudes.begin());
    std::move(m_longitudes.begin() + 1, m_longitudes.end(), m_longitudes.begin());
    m_latitudes[n - 1] = latitude;
    m_longitudes[n - 1] = longitude;
    // The first n calls only fill the window and return false with radius 1e8; the call after them
    // is the first to fit.
    if (m_samplesAdded < n) {
        radius = kNoTurnRadius;
        ++m_samplesAdded;
        return false;
    }
    ++m_samplesAdded;
    double magnitude = 0.0;
    if (!FitCircleOver(n, centreLatitude, centreLongitude, magnitude)) {
        radius = kNoTurnRadius;
        return false;
    }
    relativeBearing =
        m_math.dNormalizeDegrees(m_math.dRelativeBearing(centreLatitude, centreLongitude, latitude, longitude) -
                                 heading);
    // A centre from 0 up to but not including 180 degrees off the heading makes the radius
    // positive, and any other bearing makes it negative; the turn test compares its magnitude with
    // 10 km.
    radius = relativeBearing >= 0.0 && relativeBearing < 180.0 ? magnitude : -magnitude;
    return std::fabs(radius) < kTurnRadius;
}

bool CGaussJordan::PredictSeries(double value1, double value2, double& prediction1, double& prediction2, int n,
                                 int stepsAhead, int degree, int terms, int samplesSoFar)
{
    (void)terms;  // kept for its callers: the basis follows the degree alone
    prediction1 = value1;
    prediction2 = value2;
    // The history holds 19 samples a series; a longer run would write over the other series.
    if (n < 1 || n > kSeriesLength)
        return false;
    // Only the first n slots of each series shift, so the newest value sits at index n - 1 and the
    // fit reads exactly those n.
    double* first = m_series + 1;
    double* second = m_series + 1 + kSeriesLength;
    std::move(first + 1, first + n, first);
    std::move(second + 1, second + n, second);
    first[n - 1] = value1;
    second[n - 1] = value2;
    if (samplesSoFar < n)
        return false;
    const int basis = degree > 2 ? 4 : 3;
    double p1 = 0.0, p2 = 0.0;
    // Samples sit at t = 0 to n - 1, so the curve is evaluated at t = n + stepsAhead: with n 10
    // and stepsAhead 2, at t = 12, three steps past the newest.
    if (!FitSeries(first, n, basis, n + stepsAhead, p1) || !FitSeries(second, n, basis, n + stepsAhead, p2))
        return false;
    prediction1 = p1;
    prediction2 = p2;
    return true;
}

bool CGaussJordan::FitSeries(const double* samples, int n, int basis, double at, double& prediction)
{
    if (n < basis)
        return false;
    double normal[16] = {};
    double rhs[4] = {};
    for (int t = 0; t < n; ++t) {
        double powers[4] = {1.0, double(t), double(t) * t, double(t) * t * t};
        for (int j = 0; j < basis; ++j) {
            for (int k = 0; k < basis; ++k)
                normal[j * basis + k] += powers[j] * powers[k];
            rhs[j] += powers[j] * samples[t];
        }
    }
    double coefficients[4], inverse[16], det = 0.0;
    if (!Solve(normal, rhs, basis, coefficients, inverse, &det))
        return false;
    prediction = 0.0;
    // Horner's rule: coefficients 1, 2, 3 at t = 2 give (3 * 2 + 2) * 2 + 1 = 17.
    for (int j = basis - 1; j >= 0; --j)
        prediction = prediction * at + coefficients[j];
    return std::isfinite(prediction);
}
