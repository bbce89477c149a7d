/*
 * Smooths samples exponentially: each dFilter call blends the sample into the held value with a
 * gain that decays geometrically until it reaches the target.
 */
#include "cv_util1/CLowPass.h"

namespace {
constexpr double kShrinkPerSample = 0.8;
}

CLowPass::CLowPass() = default;

CLowPass::CLowPass(double targetGain) : m_dTargetGain(targetGain)
{
}

CLowPass::CLowPass(const CLowPass& other) = default;

CLowPass::~CLowPass() = default;

CLowPass& CLowPass::operator=(const CLowPass& other) = default;

double CLowPass::dFilter(double x)
{
    if (m_dGain >= 1.0)
        m_dValue = x;
    m_dValue = (x - m_dValue) * m_dGain + m_dValue;
    if (m_bAdapting) {
        // With target 0.25, successive samples use gains 1, 0.8, 0.64, 0.512, 0.4096, 0.32768 and
        // 0.262144, and 0.25 from the eighth sample on.
        m_dGain *= kShrinkPerSample;
        // Strictly below: a target of exactly 0.8 is used by the second sample and then held.
        if (m_dGain < m_dTargetGain) {
            m_dGain = m_dTargetGain;
            m_bAdapting = 0;
        }
    }
    return m_dValue;
}

void CLowPass::Reset()
{
    m_dGain = 1.0;
    m_bAdapting = 1;
}

void CLowPass::SetGain(double targetGain)
{
    if (targetGain < m_dGain)
        m_bAdapting = 1;
    m_dTargetGain = targetGain;
}
