#include "guidance/SSprayBoom.h"

#include <algorithm>

void SSprayBoom::SetSegmentCount(int count)
{
    m_count = std::clamp(count, 0, kMaxSegments);
}

SSprayBoom::Segment* SSprayBoom::GetSegment(int i)
{
    return (i >= 0 && i < m_count) ? &m_segments[static_cast<size_t>(i)] : nullptr;
}

const SSprayBoom::Segment* SSprayBoom::GetSegment(int i) const
{
    return (i >= 0 && i < m_count) ? &m_segments[static_cast<size_t>(i)] : nullptr;
}

bool SSprayBoom::GetActiveExtent(double& left, double& right) const
{
    left = 0.0;
    right = 0.0;
    bool any = false;
    for (int i = 0; i < m_count; ++i) {
        const Segment& s = m_segments[static_cast<size_t>(i)];
        if (!s.on)
            continue;
        if (!any)
            left = s.left;
        right = s.right;
        any = true;
    }
    return any;
}
