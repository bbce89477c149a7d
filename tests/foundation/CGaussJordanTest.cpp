/*
 * Checks CGaussJordan's dense solver, which returns the solution, leaves the inverse in the
 * caller's work array and reports the determinant. It also checks three fitting tools: a circle
 * fitted to added position samples, turn detection over a fixed history of fixes, and
 * extrapolation of two series by a polynomial. Inputs are built so the right answer is known
 * exactly: hand-solved matrices, synthetic circles from Circle, and polynomial sequences. Failure
 * paths are checked by presetting outputs to a non-zero value and expecting zeros or the inputs
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/CGaussJordan.h"

namespace {

// Degrees-to-radians factor used to build the circle and turn positions.
constexpr double kRad = M_PI / 180.0;

TEST(CGaussJordan, SolveGivesTheSolutionTheInverseAndTheDeterminant)
{
    // Matrices are row-major. The first case is [[2,1],[1,3]]: its determinant is 2*3 - 1*1 = 5, x
    // = (0.8, 1.4) solves 2x + y = 3 and x + 3y = 5, and the inverse is (1/5)[[3,-1],[-1,2]].
    const struct {
        std::vector<double> a, b, x, inverse;
        double det;
    } cases[] = {
        {{2, 1, 1, 3}, {3, 5}, {0.8, 1.4}, {0.6, -0.2, -0.2, 0.4}, 5},
        // The largest element sits off the diagonal: rows are swapped on the way.
        {{0, 2, 0, 1, 0, 0, 0, 0, 3}, {4, 5, 9}, {5, 2, 3}, {0, 1, 0, 0.5, 0, 0, 0, 0, 1.0 / 3}, -6},
        {{4, -2, 1, -2, 4, -2, 1, -2, 4}, {11, -16, 17}, {1, -2, 3},
         {12 / 36.0, 6 / 36.0, 0, 6 / 36.0, 15 / 36.0, 6 / 36.0, 0, 6 / 36.0, 12 / 36.0}, 36},
        {{7}, {14}, {2}, {1.0 / 7}, 7},
    };
    CGaussJordan gj;
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.b.size());
        // work must hold n*n values, because Solve leaves the inverse there in the same row-major
        // order as a.
        std::vector<double> x(n), work(n * n);
        double det = 0;
        ASSERT_TRUE(gj.Solve(c.a.data(), c.b.data(), n, x.data(), work.data(), &det)) << n;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(x[i], c.x[i], 1e-12) << n << " x" << i;
        for (int i = 0; i < n * n; ++i)
            EXPECT_NEAR(work[i], c.inverse[i], 1e-12) << n << " inverse " << i;
        EXPECT_NEAR(det, c.det, 1e-9) << n;
    }
    // The determinant is limited from above only.
    const double big[] = {1e60, 0, 0, 1e60};
    const double rhs[] = {1, 1};
    double x[2], work[4], det = 0;
    ASSERT_TRUE(gj.Solve(big, rhs, 2, x, work, &det));
    // 1e60 times 1e60 would be 1e120; Solve still succeeds but reports exactly 1e100.
    EXPECT_EQ(det, 1e100);
}

TEST(CGaussJordan, ASingularOrBrokenMatrixGivesFalseNotInfinities)
{
    // In the third case the rows 1 2 3, 4 5 6 and 7 8 9 are not multiples of each other. Yet the
    // third equals twice the second minus the first, so the singularity only shows once
    // elimination has run.
    const struct {
        const char* what;
        std::vector<double> a;
    } cases[] = {
        {"zero", {0, 0, 0, 0}},
        {"dependent rows", {1, 2, 2, 4}},
        {"dependent after elimination", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"not a number", {NAN, 1, 1, 1}},
        {"infinite", {INFINITY, 1, 1, 1}},
    };
    CGaussJordan gj;
    for (const auto& c : cases) {
        // Each matrix has 4 or 9 elements, so its size alone picks n = 2 or 3.
        const int n = c.a.size() == 4 ? 2 : 3;
        std::vector<double> b(n, 1.0), x(n), work(n * n);
        // det starts at 7 so the check below proves that a failed Solve writes 0 rather than
        // leaving the old value.
        double det = 7;
        EXPECT_FALSE(gj.Solve(c.a.data(), b.data(), n, x.data(), work.data(), &det)) << c.what;
        EXPECT_EQ(det, 0.0) << c.what;
    }
}

// Positions on a circle of radius r degrees of latitude around a centre, as the fit sees
// them: longitudes scaled by the cosine of the first sample's latitude. The first lies 60
// degrees round from north: the fit regresses the east offset, so a centre due south or
// north of the first sample is a case it cannot express.
std::vector<std::pair<double, double>> Circle(double lat, double lon, double r, int count, double arcDegrees)
{
    std::vector<std::pair<double, double>> points;
    const double start = 60.0;
    // With start at 60 degrees, lat0 = lat + r/2; for lat 45 and r 0.01 it is 45.005. Every
    // longitude offset is then scaled by the cosine of that latitude, not of the centre's.
    const double lat0 = lat + r * std::cos(start * kRad);
    const double c = std::cos(lat0 * kRad);
    for (int i = 0; i < count; ++i) {
        // Samples are spaced arcDegrees/count apart; on a full 360 the last falls one step before
        // the first, so no position repeats.
        const double beta = (start + arcDegrees * i / count) * kRad;
        points.push_back({lat + r * std::cos(beta), lon + r * std::sin(beta) / c});
    }
    return points;
}

TEST(CGaussJordan, FitCircleFindsTheCentreAndRadiusFromMoreThan25Positions)
{
    // Fewer than 26 samples are refused even on a full circle, while the 90 and 30 degree arcs
    // show that a partial arc still fixes the centre.
    const struct {
        int count;
        double arc;
        bool fits;
    } cases[] = {{25, 360, false}, {26, 360, true}, {40, 360, true}, {30, 90, true}, {60, 30, true}};
    for (const auto& c : cases) {
        CGaussJordan gj(c.count);
        for (const auto& [lat, lon] : Circle(45.0, -93.0, 0.01, c.count, c.arc))
            gj.AddSample(lat, lon);
        // Outputs start at 9 so that a refused fit is seen to write zeros.
        double centreLat = 9, centreLon = 9, radius = 9;
        EXPECT_EQ(gj.FitCircle(centreLat, centreLon, radius), c.fits) << c.count;
        if (c.fits) {
            EXPECT_NEAR(centreLat, 45.0, 1e-9) << c.count;
            EXPECT_NEAR(centreLon, -93.0, 1e-9) << c.count;
            // The radius comes back in metres: 0.01 degrees times 111119.77 metres per degree is
            // 1111.1977.
            EXPECT_NEAR(radius, 1111.1977, 1e-3) << c.count;
        } else {
            EXPECT_EQ(centreLat, 0);
            EXPECT_EQ(centreLon, 0);
            EXPECT_EQ(radius, 0);
        }
    }
    // All positions in one place fix no circle.
    CGaussJordan still(30);
    for (int i = 0; i < 30; ++i)
        still.AddSample(45, -93);
    double centreLat = 9, centreLon = 9, radius = 9;
    // Identical positions give no circle, and the radius is zeroed.
    EXPECT_FALSE(still.FitCircle(centreLat, centreLon, radius));
    EXPECT_EQ(radius, 0);
}

TEST(CGaussJordan, FitTurnTellsTheSideOfTheCentreOnceTheHistoryIsFull)
{
    const struct {
        const char* what;
        double radiusDeg;
        int direction;  // 1 clockwise, -1 anticlockwise, 0 straight north
        bool inTurn;
        double sign;
    } cases[] = {
        {"right turn", 0.005, 1, true, 1},
        {"left turn", 0.005, -1, true, -1},
        {"wide right turn", 0.2, 1, false, 1},
        {"straight", 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        // FitTurn takes one fix per call. The loop makes n + 1 calls, and only the last, after n
        // fixes have filled the history, may report a turn.
        const int n = 12;
        CGaussJordan gj(n);
        double centreLat = 0, centreLon = 0, radius = 0, bearing = 0;
        for (int i = 0; i <= n; ++i) {
            double lat, lon, heading;
            if (c.direction == 0) {
                // The straight case flies due north in steps of 0.0005 degrees of latitude.
                lat = 45.0 + i * 0.0005;
                lon = -93.0;
                heading = 0;
            } else {
                // Bearing from the centre, from 45 degrees on; 4 degrees of arc per fix.
                const double beta = 45.0 + c.direction * i * 4.0;
                lat = 45.0 + c.radiusDeg * std::cos(beta * kRad);
                // Dividing by cos 45 makes the path a true circle on the ground, the same scaling
                // Circle uses.
                lon = -93.0 + c.radiusDeg * std::sin(beta * kRad) / std::cos(45.0 * kRad);
                // Flying clockwise, the heading is the bearing from the centre plus 90; flying
                // anticlockwise, it is that bearing minus 90.
                heading = beta + c.direction * 90.0;
            }
            const bool turning = gj.FitTurn(lat, lon, heading, centreLat, centreLon, radius, bearing);
            if (i < n) {
                EXPECT_FALSE(turning) << c.what << " " << i;
                // Until the history is full, the radius is reported as 1e8.
                EXPECT_EQ(radius, 1e8) << c.what << " " << i;
                continue;
            }
            // The wide turn of 0.2 degrees, about 22 km, is still measured but is not reported as
            // a turn.
            EXPECT_EQ(turning, c.inTurn) << c.what;
            if (c.sign != 0) {
                // The radius is in metres: 0.005 degrees gives about 555.6 m, with 1 percent
                // allowed.
                EXPECT_NEAR(std::fabs(radius), c.radiusDeg * 111119.77, c.radiusDeg * 111119.77 * 0.01) << c.what;
                EXPECT_EQ(radius > 0, c.sign > 0) << c.what;
                // The bearing to the centre is measured from the heading. At the last fix of the
                // right turn beta is 93, the heading 183 and the centre lies at 273, which is 90
                // on from the heading. In the left turn beta is -3, the heading -93 and the centre
                // lies at 177, which is 270 on.
                EXPECT_NEAR(bearing, c.sign > 0 ? 90 : 270, 1.0) << c.what;
                EXPECT_NEAR(centreLat, 45.0, c.radiusDeg * 0.01) << c.what;
                EXPECT_NEAR(centreLon, -93.0, c.radiusDeg * 0.01 / std::cos(45.0 * kRad)) << c.what;
            } else {
                // A straight track gives a radius beyond 10 km.
                EXPECT_GT(std::fabs(radius), 10000) << c.what;
            }
        }
    }
}

TEST(CGaussJordan, PredictSeriesExtrapolatesOnceEnoughSamplesArrived)
{
    const struct {
        const char* what;
        double (*first)(double);
        double (*second)(double);
        int n, ahead, degree;
        bool exact;
    } cases[] = {
        {"lines", [](double k) { return 2 * k + 1; }, [](double k) { return -0.5 * k; }, 5, 1, 2, true},
        {"parabolas", [](double k) { return k * k - 3 * k; }, [](double k) { return 100 - k * k; }, 8, 3, 2, true},
        {"cubics", [](double k) { return k * k * k; }, [](double k) { return 2 - k * k * k; }, 19, 2, 3, true},
        {"cubic by a parabola", [](double k) { return k * k * k; }, [](double k) { return k; }, 10, 2, 2, false},
    };
    for (const auto& c : cases) {
        CGaussJordan gj;
        for (int k = 0; k < 30; ++k) {
            double p1 = 0, p2 = 0;
            const bool predicted =
                gj.PredictSeries(c.first(k), c.second(k), p1, p2, c.n, c.ahead, c.degree, 20, k + 1);
            // Until n samples have arrived, PredictSeries returns false and hands the inputs
            // straight back as predictions.
            if (k + 1 < c.n) {
                EXPECT_FALSE(predicted) << c.what << " " << k;
                EXPECT_EQ(p1, c.first(k));
                EXPECT_EQ(p2, c.second(k));
                continue;
            }
            ASSERT_TRUE(predicted) << c.what << " " << k;
            // The last sample sits at t = n - 1; t = n + ahead lies ahead + 1 samples on.
            const double target = k + 1 + c.ahead;
            // A polynomial no higher than the fit's degree is reproduced exactly. For the lines
            // with n 5 and ahead 1, the fifth sample, at k 4, predicts first(6) = 13.
            if (c.exact) {
                EXPECT_NEAR(p1, c.first(target), 1e-6 * (1 + std::fabs(c.first(target)))) << c.what << " " << k;
                EXPECT_NEAR(p2, c.second(target), 1e-6 * (1 + std::fabs(c.second(target)))) << c.what << " " << k;
            } else {
                // A parabola cannot follow a cubic, so the miss exceeds 1.
                EXPECT_GT(std::fabs(p1 - c.first(target)), 1.0) << c.what << " " << k;
            }
        }
    }
}

TEST(CGaussJordan, PredictSeriesRefusesMoreSamplesThanTheHistoryHolds)
{
    CGaussJordan gj;
    double p1 = 0, p2 = 0;
    // Five samples of the lines k and 10 + k fill a history of five.
    for (int k = 0; k < 5; ++k)
        gj.PredictSeries(k, 10 + k, p1, p2, 5, 0, 2, 3, k + 1);
    // 20 samples would run past the 19 slots of a series: refused, history untouched.
    EXPECT_FALSE(gj.PredictSeries(1000, 1000, p1, p2, 20, 0, 2, 3, 100));
    // A refused call hands its inputs back as the predictions.
    EXPECT_EQ(p1, 1000);
    EXPECT_EQ(p2, 1000);
    // Zero and negative sample counts are refused as well.
    EXPECT_FALSE(gj.PredictSeries(1000, 1000, p1, p2, 0, 0, 2, 3, 100));
    EXPECT_FALSE(gj.PredictSeries(1000, 1000, p1, p2, -4, 0, 2, 3, 100));
    // The refusals left the earlier samples in place, so sample 5 extends the same lines. With
    // ahead 0 the prediction is one step on: 6 and 16.
    ASSERT_TRUE(gj.PredictSeries(5, 15, p1, p2, 5, 0, 2, 3, 6));
    EXPECT_NEAR(p1, 6, 1e-9);
    EXPECT_NEAR(p2, 16, 1e-9);
    // Two samples fix no parabola.
    EXPECT_FALSE(gj.PredictSeries(1, 2, p1, p2, 2, 0, 2, 3, 10));
    EXPECT_EQ(p1, 1);
}

}  // namespace
