#pragma once
// First-order low-pass filter whose gain starts at 1 and shrinks by 0.8 per sample down to a
// target gain: the first sample passes unchanged, later ones are smoothed more and more. The
// program's parallel-port code holds two of them (target 0.25); it binds the constructor from a
// double and the destructor at load time.
#include "cv_util1/CvUtil1Api.h"

class CV_UTIL1_API CLowPass {
public:
    CLowPass();
    explicit CLowPass(double targetGain);
    CLowPass(const CLowPass& other);
    virtual ~CLowPass();
    CLowPass& operator=(const CLowPass& other);

    // Feeds one sample; returns the new filtered value.
    double dFilter(double x);
    // Gain back to 1 and shrinking again; value and target kept.
    void Reset();
    // A new target; a target below the current gain resumes the shrinking.
    void SetGain(double targetGain);

private:
    double m_dGain = 1.0;
    double m_dValue = 0.0;
    int m_bAdapting = 1;
    double m_dTargetGain = 0.333;
};
