#include "guidance/SSprayBoom.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/SIniFile.h"
#include "platform/kernel/Format.h"

namespace {

constexpr const char* kSection = "SprayBoom";
// Offsets beyond this do not fit the centimetre words of the controller and the flight log.
constexpr double kOffsetLimit = 3276.8;

}  // namespace

void SSprayBoom::SetSegmentCount(int count)
{
    m_count = std::clamp(count, 0, kMaxSegments);
}

SSprayBoomSegment* SSprayBoom::GetSegment(int i)
{
    return (i >= 0 && i < m_count) ? &m_segments[static_cast<size_t>(i)] : nullptr;
}

const SSprayBoomSegment* SSprayBoom::GetSegment(int i) const
{
    return (i >= 0 && i < m_count) ? &m_segments[static_cast<size_t>(i)] : nullptr;
}

void SSprayBoom::SetSegmentOn(int i, bool on)
{
    if (SSprayBoomSegment* segment = GetSegment(i))
        segment->on = on;
}

bool SSprayBoom::GetActiveExtent(double& left, double& right) const
{
    left = 0.0;
    right = 0.0;
    bool any = false;
    for (int i = 0; i < m_count; ++i) {
        const SSprayBoomSegment& s = m_segments[static_cast<size_t>(i)];
        if (!s.on)
            continue;
        if (!any)
            left = s.left;
        right = s.right;
        any = true;
    }
    return any;
}

double SSprayBoom::GetActiveWidth() const
{
    double width = 0.0;
    for (int i = 0; i < m_count; ++i) {
        const SSprayBoomSegment& s = m_segments[static_cast<size_t>(i)];
        if (s.on)
            width += s.Width();
    }
    return width;
}

bool SSprayBoom::IsSame(const SSprayBoom& other) const
{
    if (m_count != other.m_count)
        return false;
    for (int i = 0; i < m_count; ++i) {
        const SSprayBoomSegment& a = m_segments[static_cast<size_t>(i)];
        const SSprayBoomSegment& b = other.m_segments[static_cast<size_t>(i)];
        if (a.on != b.on || a.left != b.left || a.right != b.right)
            return false;
    }
    return true;
}

void SSprayBoom::CopyFrom(const SSprayBoom& other)
{
    m_count = other.m_count;
    for (int i = 0; i < m_count; ++i)
        m_segments[static_cast<size_t>(i)] = other.m_segments[static_cast<size_t>(i)];
}

void SSprayBoom::LoadSave(SIniFile& profile, int mode)
{
    int32_t count = m_count;
    const INIITEM table[] = {
        {kSection, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"NumSegs", INI_INT, &count, "1", 0, 0, "1", "10"},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    profile.Process(table, mode);
    SetSegmentCount(count);

    for (int i = 0; i < m_count; ++i) {
        SSprayBoomSegment& s = m_segments[static_cast<size_t>(i)];
        const std::string leftKey = plat::Format("Seg%02dL", i);
        const std::string rightKey = plat::Format("Seg%02dR", i);
        const std::string onKey = plat::Format("Seg%02dOn", i);
        if (mode == 1) {
            profile.WriteValue(kSection, leftKey.c_str(), INI_DOUBLE, &s.left, 0, 5);
            profile.WriteValue(kSection, rightKey.c_str(), INI_DOUBLE, &s.right, 0, 5);
            const int32_t on = s.on ? 1 : 0;
            profile.WriteValue(kSection, onKey.c_str(), INI_INT, &on, 0, 0);
            continue;
        }
        // A left edge lies left of the centre line, so its offset is negative: the magnitude
        // decides, or every boom would lose its left half at the next start.
        auto readOffset = [&](const std::string& key, double& offset) {
            double value = 0.0;
            profile.ReadValue(kSection, key.c_str(), INI_DOUBLE, &value, "0", 0, 5, nullptr, nullptr);
            if (value != 0.0 && std::fabs(value) < kOffsetLimit)
                offset = value;
        };
        readOffset(leftKey, s.left);
        readOffset(rightKey, s.right);
        int32_t on = 1;
        profile.ReadValue(kSection, onKey.c_str(), INI_INT, &on, "1", 0, 0, nullptr, nullptr);
        s.on = on != 0;
    }
}
