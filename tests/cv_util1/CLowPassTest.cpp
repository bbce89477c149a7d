#include <gtest/gtest.h>

#include <vector>

#include "cv_util1/CLowPass.h"

namespace {

// The gains that successive samples use: after a first sample of 0 (whose gain is taken as 1, as
// on a fresh filter), each sample lies 1 above the value, so the value moves by the gain.
std::vector<double> GainsUsed(CLowPass& f, int samples)
{
    std::vector<double> gains;
    double previous = f.dFilter(0.0);  // the first sample passes: value 0
    gains.push_back(1.0);
    for (int i = 1; i < samples; ++i) {
        const double x = previous + 1.0;
        const double v = f.dFilter(x);
        gains.push_back(v - previous);
        previous = v;
    }
    return gains;
}

TEST(CLowPass, GainShrinksByFourFifthsToTheTarget)
{
    struct Case {
        double target;
        std::vector<double> gains;
    };
    const Case cases[] = {
        {0.333, {1.0, 0.8, 0.64, 0.512, 0.4096, 0.333, 0.333, 0.333}},
        {0.25, {1.0, 0.8, 0.64, 0.512, 0.4096, 0.32768, 0.262144, 0.25, 0.25}},
        {0.8, {1.0, 0.8, 0.8, 0.8}},  // clamped only when strictly below the target
        {1.5, {1.0, 1.0, 1.0}},       // a target of 1 or more passes every sample unchanged
    };
    for (const auto& c : cases) {
        CLowPass f(c.target);
        const std::vector<double> gains = GainsUsed(f, static_cast<int>(c.gains.size()));
        for (size_t i = 0; i < gains.size(); ++i)
            EXPECT_NEAR(gains[i], c.gains[i], 1e-9) << "target " << c.target << " sample " << i;
    }
}

TEST(CLowPass, DefaultFilterSmoothsAStep)
{
    CLowPass f;
    const double inputs[] = {0, 1, 1, 1, 1, 1};
    const double expected[] = {0, 0.8, 0.928, 0.964864, 0.9792557056, 0.9792557056 + 0.0207442944 * 0.333};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(f.dFilter(inputs[i]), expected[i], 1e-12) << i;
}

TEST(CLowPass, FirstSamplePassesWhateverTheTarget)
{
    for (double target : {0.0, 0.25, 0.333, 1.0, 5.0}) {
        CLowPass f(target);
        EXPECT_EQ(f.dFilter(42.5), 42.5) << target;
    }
}

TEST(CLowPass, ResetPassesTheNextSampleAndKeepsTheTarget)
{
    CLowPass f(0.25);
    for (int i = 0; i < 20; ++i)
        f.dFilter(10.0);
    f.Reset();
    EXPECT_EQ(f.dFilter(-3.0), -3.0);
    f.Reset();
    const std::vector<double> gains = GainsUsed(f, 9);
    EXPECT_NEAR(gains[1], 0.8, 1e-9);
    EXPECT_NEAR(gains[6], 0.262144, 1e-9);
    EXPECT_NEAR(gains[7], 0.25, 1e-9);
    EXPECT_NEAR(gains[8], 0.25, 1e-9);
}

TEST(CLowPass, ZeroTargetNeverSettlesAndTheValueFreezes)
{
    CLowPass f(0.0);
    f.dFilter(0.0);
    double v = 0;
    for (int i = 0; i < 5000; ++i)
        v = f.dFilter(100.0);
    // 0.8^n times the remaining error: the gain reaches 0 and the value stops moving short of 100.
    const double frozen = f.dFilter(100.0);
    EXPECT_EQ(frozen, v);
    EXPECT_LT(v, 100.0);
    EXPECT_GT(v, 99.0);
}

TEST(CLowPass, SetGainLowerResumesShrinkingAndHigherNeverRaisesTheGain)
{
    // Settled at 0.333, then lowered to 0.2: shrinking resumes from 0.333.
    CLowPass lower;
    GainsUsed(lower, 8);
    lower.SetGain(0.2);
    std::vector<double> g = GainsUsed(lower, 5);  // the first of them still uses 0.333
    EXPECT_NEAR(g[1], 0.333 * 0.8, 1e-9);
    EXPECT_NEAR(g[2], 0.333 * 0.8 * 0.8, 1e-9);
    EXPECT_NEAR(g[3], 0.2, 1e-9);
    EXPECT_NEAR(g[4], 0.2, 1e-9);

    // Settled at 0.333, then raised to 0.5: the gain stays 0.333.
    CLowPass raised;
    GainsUsed(raised, 8);
    raised.SetGain(0.5);
    g = GainsUsed(raised, 4);
    EXPECT_NEAR(g[2], 0.333, 1e-9);
    EXPECT_NEAR(g[3], 0.333, 1e-9);

    // Raised while still shrinking: the next step lands on the new target.
    CLowPass adapting;
    adapting.dFilter(0.0);
    adapting.dFilter(1.0);  // used 0.8, gain now 0.64
    adapting.SetGain(0.7);
    const double before = adapting.dFilter(2.0);  // uses 0.64, then 0.512 < 0.7 gives 0.7
    EXPECT_NEAR(adapting.dFilter(before + 1.0) - before, 0.7, 1e-9);
}

TEST(CLowPass, CopiesCarryTheWholeState)
{
    CLowPass a(0.25);
    a.dFilter(0);
    a.dFilter(1);
    a.dFilter(1);
    CLowPass b(a);
    CLowPass c;
    c = a;
    const double next = a.dFilter(5);
    EXPECT_EQ(b.dFilter(5), next);
    EXPECT_EQ(c.dFilter(5), next);
}

}  // namespace
