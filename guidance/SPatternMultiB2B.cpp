#include "guidance/SPatternMultiB2B.h"

#include <cstdlib>

#include "foundation/Geodesy.h"

std::atomic<int> CurrentField{0};
std::atomic<int> TotalFields{1};
std::atomic<int> RotateMode{ROTATE_FULL};

SPatternMultiB2B::SPatternMultiB2B()
    : SPattern(PT_MULTI_BACK_TO_BACK, true, 10), m_rotation(RotateMode), m_totalFields(TotalFields)
{
}

int SPatternMultiB2B::FieldCount() const
{
    return GetABLinesUsed() > 1 ? GetABLinesUsed() : 1;
}

int SPatternMultiB2B::SwathOfPass(int pass) const
{
    const int b = FieldCount();
    return pass >= 0 ? pass / b : (pass + 1) / b - 1;
}

int SPatternMultiB2B::SwathForPass(int pass)
{
    return NegatedForLeft(SwathOfPass(pass));
}

int SPatternMultiB2B::FieldOfPass(int pass) const
{
    const int b = FieldCount();
    const int c = SwathOfPass(pass);
    const int r = std::abs(pass) % b;
    int field = (m_rotation == ROTATE_FULL || c % 2 == 0) ? r : b - r - 1;
    if (pass < 0)
        field = (b - field) % b;
    return field;
}

void SPatternMultiB2B::OnCurrentPassChanged()
{
    CurrentField = FieldOfPass(GetPatternSwathNumber());
}

void SPatternMultiB2B::SwathRange(int& low, int& high)
{
    OpenEndedRange(low, high);
}

bool SPatternMultiB2B::IsValidPass(int pass)
{
    return pass >= 0;
}

int SPatternMultiB2B::SetABPoint(int point, const tagLOC3& position)
{
    const int index = point / 2;
    if (index < 0 || index >= GetABLineCapacity())
        return -1;
    const int which = point % 2;
    if (which == 1 && index >= GetABLinesUsed())
        SetABLinesUsed(index + 1);
    ABLINE* line = GetABLine(index);
    if (!line)
        return 3606;
    if (which == 0) {
        line->A = position;
        line->isASet = 1;
        line->isBSet = 0;
        line->isCSet = 0;
    } else if (which == 1) {
        line->B = position;
        line->isBSet = 1;
        if (line->isASet)
            line->heading = LocBearing(line->A, line->B);
    }
    UpdateExtent(index);
    return 0;
}

void SPatternMultiB2B::CopyFrom(const SPattern& other)
{
    SPattern::CopyFrom(other);
    const auto* multi = dynamic_cast<const SPatternMultiB2B*>(&other);
    if (multi && other.GetType() == PT_MULTI_BACK_TO_BACK) {
        m_rotation = multi->m_rotation;
        m_totalFields = multi->m_totalFields;
    }
    OnCurrentPassChanged();
}
