/*
 * Builds a boom segment from its two edge offsets and its on flag.
 */
#include "guidance/SSprayBoomSegment.h"

SSprayBoomSegment::SSprayBoomSegment(double leftOffset, double rightOffset, bool isOn)
    : left(leftOffset), right(rightOffset), on(isOn)
{
}
