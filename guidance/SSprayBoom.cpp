/*
 * Holds a spray boom's segments, each with a left and a right offset and an on flag, in a fixed
 * array of which only the first m_count are used. The extent and width queries look only at
 * segments that are on. LoadSave reads the count and then each segment's keys from the profile; in
 * mode 1 it instead writes the keys that AddKeys builds.
 */
#include "guidance/SSprayBoom.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/SIniFile.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"

namespace {

// The one section both the reader and AddKeys use, so the written keys are found again on the next
// load.
constexpr const char* kSection = "SprayBoom";
// Offsets beyond this do not fit the centimetre words of the controller and the flight log.
constexpr double kOffsetLimit = 3276.8;

// "Seg00L", "Seg00R", "Seg00On" and on.
std::string SegmentKey(int index, const char* suffix)
{
    // Index 3 with "L" gives "Seg03L"; the two-digit field keeps the keys in order up to 99.
    return plat::Format("Seg%02d%s", index, suffix);
}

}  // namespace

void SSprayBoom::SetSegmentCount(int count)
{
    // A negative count becomes 0, and one above kMaxSegments becomes kMaxSegments.
    m_count = std::clamp(count, 0, kMaxSegments);
}

SSprayBoomSegment* SSprayBoom::GetSegment(int i)
{
    // Slots beyond the count are not handed out, even though the array holds them.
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

// Left comes from the first segment that is on and right from the last one, in index order. Any
// off segments between them stay inside the extent. With none on, the result is false and both
// values are 0.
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

// Unlike the extent, off segments in the middle add nothing here.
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
    // Only the counted segments are compared; stale slots past the count do not matter.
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
    // Slots past the new count keep whatever they held before.
    m_count = other.m_count;
    for (int i = 0; i < m_count; ++i)
        m_segments[static_cast<size_t>(i)] = other.m_segments[static_cast<size_t>(i)];
}

void SSprayBoom::LoadSave(SIniFile& profile, int mode)
{
    // In this mode the keys go to plat::ProfileFile(), not to the profile that was passed in.
    if (mode == 1) {
        std::vector<plat::ProfileKey> keys;
        AddKeys(keys);
        plat::WriteProfileKeys(plat::ProfileFile(), keys);
        return;
    }
    int32_t count = m_count;
    const INIITEM table[] = {
        {kSection, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"NumSegs", INI_INT, &count, "1", 0, 0, "1", "10"},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    profile.Process(table, mode);
    // The read count passes through the same clamp as any other count, and it bounds the segment
    // loop below.
    SetSegmentCount(count);

    for (int i = 0; i < m_count; ++i) {
        SSprayBoomSegment& s = m_segments[static_cast<size_t>(i)];
        // A left edge lies left of the centre line, so its offset is negative: the magnitude
        // decides, or every boom would lose its left half at the next start.
        auto readOffset = [&](const std::string& key, double& offset) {
            double value = 0.0;
            profile.ReadValue(kSection, key.c_str(), INI_DOUBLE, &value, "0", 0, 5, nullptr, nullptr);
            // A zero, or an offset whose magnitude is at or beyond the limit, keeps the current
            // value. A left edge of -1.5 is taken, but 4000 is not.
            if (value != 0.0 && std::fabs(value) < kOffsetLimit)
                offset = value;
        };
        readOffset(SegmentKey(i, "L"), s.left);
        readOffset(SegmentKey(i, "R"), s.right);
        // Defaults to 1, so a segment without an "On" key reads as on.
        int32_t on = 1;
        profile.ReadValue(kSection, SegmentKey(i, "On").c_str(), INI_INT, &on, "1", 0, 0, nullptr, nullptr);
        s.on = on != 0;
    }
}

void SSprayBoom::AddKeys(std::vector<plat::ProfileKey>& keys) const
{
    // These are the same keys, with the same five decimals for offsets, that LoadSave reads back.
    keys.push_back({kSection, "NumSegs", plat::Format("%d", m_count)});
    for (int i = 0; i < m_count; ++i) {
        const SSprayBoomSegment& s = m_segments[static_cast<size_t>(i)];
        const int32_t on = s.on ? 1 : 0;
        keys.push_back({kSection, SegmentKey(i, "L"), SIniFile::ValueText(INI_DOUBLE, &s.left, 0, 5)});
        keys.push_back({kSection, SegmentKey(i, "R"), SIniFile::ValueText(INI_DOUBLE, &s.right, 0, 5)});
        keys.push_back({kSection, SegmentKey(i, "On"), SIniFile::ValueText(INI_INT, &on, 0, 0)});
    }
}
