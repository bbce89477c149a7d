/*
 * Before the turn, pass p flies swath 2p; in either turned state, passes from the turn pass on fly
 * the odd swaths back between the even ones. After the turn, IsValidPass bounds passes by SMAX,
 * and only SwathRange sets SMAX to the turned range, so SwathRange must run once the turn is set.
 */
#include "guidance/SPatternB2BSkip.h"

#include <cstdlib>

SPatternB2BSkip::SPatternB2BSkip() : SPattern(PT_BACK_TO_BACK_SKIP, false, 1)
{
    SetMaxSwaths(999);
}

int SPatternB2BSkip::SwathForPass(int pass)
{
    if (!IsValidPass(pass))
        return NegatedForLeft(pass);
    int swath = 0;
    if (m_skipState == SKIP_NOT_TURNED) {
        swath = 2 * pass;
    } else if (m_skipState == SKIP_BEFORE_TURN || m_skipState == SKIP_AFTER_TURN) {
        if (pass < m_turnPass) {
            swath = 2 * pass;
            m_skipState = SKIP_BEFORE_TURN;
        } else {
            // With turn pass 3, passes 0..4 fly swaths 0, 2, 4, 1, 3.
            swath = (pass - m_turnPass) * 2 + 1;
            m_skipState = SKIP_AFTER_TURN;
        }
    }
    return NegatedForLeft(swath);
}

void SPatternB2BSkip::SwathRange(int& low, int& high)
{
    const int far = NegatedForLeft(m_skipState == SKIP_NOT_TURNED ? 999 : 2 * m_turnPass - 2);
    SetMaxSwaths(far);
    low = far < 0 ? far : 0;
    high = far < 0 ? 0 : far;
}

bool SPatternB2BSkip::IsValidPass(int pass)
{
    if (m_skipState == SKIP_NOT_TURNED)
        return pass >= 0;
    return pass >= 0 && pass <= std::abs(GetMaxSwaths());
}

void SPatternB2BSkip::CopySkipState(const SPatternB2BSkip& other)
{
    m_skipState = other.m_skipState;
    m_turnPass = other.m_turnPass;
}
