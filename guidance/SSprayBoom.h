#pragma once
// The spray boom: up to ten segments, each with its left and right offsets from the aircraft's
// centre line and whether it sprays now. The painted swath and the flight log's boom records
// take the part of the boom that is on.
#include <array>

class SSprayBoom {
public:
    static constexpr int kMaxSegments = 10;

    struct Segment {
        double left = 0.0;   // metres, negative to the left of the centre line
        double right = 0.0;  // metres
        bool on = false;
    };

    SSprayBoom() = default;
    virtual ~SSprayBoom() = default;

    int GetSegmentCount() const { return m_count; }
    // Cut to 0..10.
    void SetSegmentCount(int count);
    // Null outside the segments in use.
    Segment* GetSegment(int i);
    const Segment* GetSegment(int i) const;

    // The left offset of the first segment that is on and the right offset of the last; both 0
    // and false when none is on.
    bool GetActiveExtent(double& left, double& right) const;

private:
    int m_count = 0;
    std::array<Segment, kMaxSegments> m_segments{};
};
