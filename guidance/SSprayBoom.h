#pragma once
// The spray boom: up to ten segments, each with its edges across the boom and whether it sprays
// now. The flow controller holds the boom the aircraft flies with, the flight log a copy of the
// last one it recorded; the painted swath and the boom records take the part that is on. Its
// layout is kept in the profile section "SprayBoom".
#include <array>
#include <vector>

#include "guidance/SSprayBoomSegment.h"
#include "platform/kernel/PrivateProfile.h"

class SIniFile;

class SSprayBoom {
public:
    static constexpr int kMaxSegments = 10;

    SSprayBoom() = default;
    virtual ~SSprayBoom() = default;
    SSprayBoom(const SSprayBoom&) = default;
    SSprayBoom& operator=(const SSprayBoom&) = default;

    int GetSegmentCount() const { return m_count; }
    // Cut to 0..10.
    void SetSegmentCount(int count);
    // Null outside the segments in use.
    SSprayBoomSegment* GetSegment(int i);
    const SSprayBoomSegment* GetSegment(int i) const;
    // Only for a segment in use.
    void SetSegmentOn(int i, bool on);

    // The left offset of the first segment that is on and the right offset of the last; both 0
    // and false when none is on.
    bool GetActiveExtent(double& left, double& right) const;
    // The summed width of the segments that are on, metres.
    double GetActiveWidth() const;

    // Same count and, segment by segment in use, the same on flag and offsets (exactly).
    bool IsSame(const SSprayBoom& other) const;
    bool IsDifferent(const SSprayBoom& other) const { return !IsSame(other); }
    // The count and the segments in use.
    void CopyFrom(const SSprayBoom& other);

    // Section "SprayBoom": mode 1 writes, 2 applies the defaults, any other mode reads. An
    // offset read is taken only when it is not 0 and lies within +-3276.8 m; otherwise the
    // segment keeps the offset it had.
    void LoadSave(SIniFile& profile, int mode);
    // The keys a save writes, for a save of the boom with other settings in one rewrite.
    void AddKeys(std::vector<plat::ProfileKey>& keys) const;

private:
    int m_count = 0;
    std::array<SSprayBoomSegment, kMaxSegments> m_segments{};
};
