#pragma once
// Least-squares fits over a short history of positions: a linear solver by Gauss-Jordan
// elimination with full pivoting, the circle through recent fixes (a turn's centre and radius,
// and on which side of the aircraft the centre lies), and the polynomial extrapolation of two
// sampled series a few samples ahead. One thread at a time.
#include <vector>

#include "cv_util1/CKorMath.h"

class CGaussJordan {
public:
    CGaussJordan();
    explicit CGaussJordan(int n);
    CGaussJordan(int n, int terms);
    CGaussJordan(const CGaussJordan&) = delete;
    CGaussJordan& operator=(const CGaussJordan&) = delete;
    virtual ~CGaussJordan();

    // A history of n positions (at least 1), empty.
    void Init(int n);
    void Free();

    // Solves A x = b (A n x n, row by row) and leaves the inverse of A in work (n x n) and its
    // determinant, limited to 1e100, in det. False, with det 0, when A is singular (a zero
    // pivot) or holds a value that is not finite.
    bool Solve(const double* a, const double* b, int n, double* x, double* work, double* det);

    // Stores a position in the ring of the last n.
    void AddSample(double latitude, double longitude);
    // The least-squares circle through the stored positions: centre (degrees) and radius
    // (metres). False, all three 0, with 25 positions or fewer or when no circle fits.
    bool FitCircle(double& centreLatitude, double& centreLongitude, double& radius);
    // Adds the aircraft's position and fits the circle through the last n. The radius is
    // signed: positive when the centre lies to the right of the heading; relativeBearing is
    // the direction of the centre from the heading. True when the aircraft is in a turn
    // (radius within 10 km); until n positions were given, false with radius 1e8.
    bool FitTurn(double latitude, double longitude, double heading, double& centreLatitude,
                 double& centreLongitude, double& radius, double& relativeBearing);
    // Adds one value to each of two series of the last n (1 to 19) samples and predicts both
    // stepsAhead samples ahead by least squares over a quadratic (a cubic when degree > 2).
    // False, with the values themselves as predictions, while samplesSoFar < n, for n outside
    // 1 to 19, or when the samples fix no curve.
    bool PredictSeries(double value1, double value2, double& prediction1, double& prediction2, int n,
                       int stepsAhead, int degree, int terms, int samplesSoFar);

    // Samples each series keeps.
    static constexpr int kSeriesLength = 19;

private:
    bool FitCircleOver(int count, double& centreLatitude, double& centreLongitude, double& radius);
    bool FitSeries(const double* samples, int n, int basis, double at, double& prediction);

    int m_terms = 0;
    int m_samplesAdded = 0;
    CKorMath m_math;
    // Slot 0 unused; the first series in 1-19, the second in 20-38.
    double m_series[2 * kSeriesLength + 1] = {};
    int m_capacity = 0;
    int m_write = 0;
    int m_stored = 0;
    std::vector<double> m_longitudes;
    std::vector<double> m_latitudes;
};
