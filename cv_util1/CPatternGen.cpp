/*
 * Maps a pass number to a swath number under the selected pattern. iGetSwathNo dispatches on the
 * stored type to one of five rules, and back-to-back passes the number through. Each rule is a
 * closed formula of the pass n and the maximum M, with no state beyond the two fields. Most rules
 * return plus or minus n for passes beyond their block.
 */
#include "cv_util1/CPatternGen.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

// The rules work in 64 bits so that |n|, 2|M| and n + 1 cannot overflow at the ends of the int
// range; every swath they produce for an int pass fits an int again, except the few at the very
// ends, which saturate.
namespace {

int ToInt(int64_t v)
{
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

bool IsOdd(int64_t v)
{
    return v % 2 != 0;
}

}  // namespace

CPatternGen::CPatternGen() = default;

CPatternGen::CPatternGen(int maxSwaths, int patternType) : m_iMaxSwaths(maxSwaths)
{
    SetPatternType(patternType);
}

CPatternGen::CPatternGen(const CPatternGen& other) = default;

CPatternGen::~CPatternGen() = default;

CPatternGen& CPatternGen::operator=(const CPatternGen& other) = default;

void CPatternGen::SetPatternType(int patternType)
{
    // The range check relies on the enum values running from 0 to 5 in order.
    m_iPatternType = (patternType >= BackToBack && patternType <= Expand) ? patternType : NoPattern;
}

void CPatternGen::SetMaxSwaths(int maxSwaths)
{
    m_iMaxSwaths = maxSwaths;
}

int CPatternGen::iGetSwathNo(int n)
{
    switch (m_iPatternType) {
    case BackToBack:
        return n;
    case RaceTrack:
        return iGetRaceTrackSwathNo(n);
    case Squeeze:
        return iGetSqueezeSwathNo(n);
    case QuickRaceTrack:
        return iGetQuickRaceTrackSwathNo(n);
    case ReverseRaceTrack:
        return iGetReverseRaceTrackSwathNo(n);
    case Expand:
        return iGetExpandSwathNo(n);
    default:
        return 0;
    }
}

int CPatternGen::iGetRaceTrackSwathNo(int pass)
{
    const int64_t n = pass;
    const int64_t m = m_iMaxSwaths;
    // Passes below 1 and passes beyond |M| skip the pattern and are numbered on M's side.
    if (n < 1 || std::llabs(n) > std::llabs(m))
        return ToInt(m > 0 ? n : -n);
    // Example with M = 6: passes 1 to 6 fly 6, 1, 4, 2, 5, 3, and pass 7 flies 7.
    if (n == 1)
        return ToInt(m);
    if (m >= 0)
        return ToInt(IsOdd(n) ? m / 2 + n / 2 : n / 2);
    return ToInt(IsOdd(n) ? m / 2 - n / 2 : -(n / 2));
}

int CPatternGen::iGetSqueezeSwathNo(int pass)
{
    const int64_t n = pass;
    const int64_t m = m_iMaxSwaths;
    if (std::llabs(n) > std::llabs(m))
        return ToInt(m > 0 ? n : -n);
    if (m > 0) {
        if (n <= 0)
            return ToInt(n);
        // Example with M = 6: passes 1 to 6 fly 6, 1, 5, 2, 4, 3, closing in from both edges; pass
        // 0 flies 0.
        return ToInt(IsOdd(n) ? m - n / 2 : n / 2);
    }
    if (n <= 0)
        return ToInt(-n);
    return ToInt(IsOdd(n) ? m + n / 2 : -(n / 2));
}

int CPatternGen::iGetQuickRaceTrackSwathNo(int pass)
{
    const int64_t n = pass;
    const int64_t m = m_iMaxSwaths;
    if (std::llabs(n) >= std::llabs(2 * m))
        return ToInt(m > 0 ? n : -n);
    if (m > 0) {
        if (n <= 0)
            return ToInt(n);
        // Example with M = 4: the block runs to pass 7, and passes 1 to 8 fly 4, 1, 5, 2, 6, 3, 7,
        // 8.
        return ToInt(IsOdd(n) ? n / 2 + m : n / 2);
    }
    if (n <= 0)
        return ToInt(-n);
    return ToInt(IsOdd(n) ? m - n / 2 : -(n / 2));
}

int CPatternGen::iGetReverseRaceTrackSwathNo(int pass)
{
    const int64_t n = pass;
    const int64_t m = m_iMaxSwaths;
    const int64_t h = std::llabs(n) / 2;
    if (std::llabs(n) > 2 * std::llabs(m)) {
        const int64_t s = ((n > 0) == (m > 0)) ? 1 : -1;
        return ToInt(IsOdd(n) ? s * (h + 1) : -s * h);
    }
    if (n > 0 && m > 0)
        return ToInt(IsOdd(n) ? m - n / 2 : -(n / 2));
    if (n > 0)
        return ToInt(IsOdd(n) ? n / 2 + m : n / 2);
    if (m > 0)
        return ToInt(IsOdd(n) ? h - m : h);
    return ToInt(IsOdd(n) ? std::llabs(m) - h : n / 2);
}

int CPatternGen::iGetExpandSwathNo(int pass)
{
    const int64_t n = pass;
    const int64_t h = std::llabs(n) / 2;
    // Example: passes 1 to 4 fly 1, -1, 2, -2, alternating outward from the line, and pass 0 flies
    // 0.
    if (n >= 0)
        return ToInt(IsOdd(n) ? (n + 1) / 2 : -(n / 2));
    return ToInt(IsOdd(n) ? -h - 1 : h);
}
