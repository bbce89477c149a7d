#pragma once
// One segment of the spray boom: its edges across the boom and whether it sprays now. Offsets
// are metres from the aircraft's centre line, negative to the left; right minus left is the
// segment's width.
class SSprayBoomSegment {
public:
    SSprayBoomSegment() = default;
    SSprayBoomSegment(double leftOffset, double rightOffset, bool isOn);
    virtual ~SSprayBoomSegment() = default;
    SSprayBoomSegment(const SSprayBoomSegment&) = default;
    SSprayBoomSegment& operator=(const SSprayBoomSegment&) = default;

    double Width() const { return right - left; }

    double left = 0.0;
    double right = 0.0;
    bool on = false;
};
