#pragma once
// Back-to-back skip: the pilot first flies every second swath outwards; at the skip key the
// pattern turns and flies back over the swaths left between them, so each swath is flown once.
#include "guidance/SPattern.h"

class SPatternB2BSkip : public SPattern {
public:
    // Skip state: not yet turned, on a pass before the turn, at or after the turn.
    enum : int { SKIP_NOT_TURNED = 0, SKIP_BEFORE_TURN = 1, SKIP_AFTER_TURN = 2 };

    SPatternB2BSkip();

    // Also moves the skip state to the side of the turn the pass lies on.
    int SwathForPass(int pass) override;
    // Before the turn: open-ended; after it: up to the last outward swath. Held in SMAX.
    void SwathRange(int& low, int& high) override;
    bool IsValidPass(int pass) override;

    int GetSkipState() const { return m_skipState; }
    void SetSkipState(int state) { m_skipState = state; }
    // The first pass flown back after the turn.
    int GetTurnPass() const { return m_turnPass; }
    void SetTurnPass(int pass) { m_turnPass = pass; }
    // A plain copy starts as built, not turned; this carries the turn over as well.
    void CopySkipState(const SPatternB2BSkip& other);

private:
    int m_skipState = SKIP_NOT_TURNED;
    int m_turnPass = 999;
};
