/*
 * With b lines in use, each swath takes b consecutive passes, one on each field, and FieldOfPass
 * picks the field by the rotation. Setting the current pass refreshes the shared CurrentField,
 * TotalFields and RotateMode seed each new pattern, and the block gains rotation and field lines.
 */
#include "guidance/SPatternMultiB2B.h"

#include <cstdlib>

#include "foundation/Geodesy.h"
#include "foundation/HVLTokenizer.h"
#include "guidance/BlockText.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/Format.h"

std::atomic<int> CurrentField{0};
std::atomic<int> TotalFields{1};
std::atomic<int> RotateMode{ROTATE_FULL};

// The shared settings are read once here, so later changes to them do not alter this pattern's own
// rotation and field count.
SPatternMultiB2B::SPatternMultiB2B()
    : SPattern(PT_MULTI_BACK_TO_BACK, true, 10), m_rotation(RotateMode), m_totalFields(TotalFields)
{
}

int SPatternMultiB2B::FieldCount() const
{
    // Fewer than two lines in use still count as one field, so the divisions below never divide by
    // zero.
    return GetABLinesUsed() > 1 ? GetABLinesUsed() : 1;
}

int SPatternMultiB2B::SwathOfPass(int pass) const
{
    const int b = FieldCount();
    // Negative passes use floor division: with 3 fields, passes -1 to -3 give swath -1 and pass -4
    // gives -2.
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
    // With 3 fields, HALF rotation visits fields 0, 1, 2 on swath 0 and 2, 1, 0 on swath 1, while
    // FULL repeats 0, 1, 2 on every swath.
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
    // Setting B past the used count raises that count to index + 1, so point 3 makes two lines
    // used; setting A alone does not.
    if (which == 1 && index >= GetABLinesUsed())
        SetABLinesUsed(index + 1);
    ABLINE* line = GetABLine(index);
    if (!line)
        return 3606;
    if (which == 0) {
        line->A = position;
        line->isASet = 1;
        // A new A leaves the line's old B and C unset, so B must be taken again.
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
    // This runs after the rotation is copied, because the field of the copied pass depends on it.
    OnCurrentPassChanged();
}

int SPatternMultiB2B::WritePat(CStdioFile& file, bool withHeader)
{
    const int result = SPattern::WritePat(file, withHeader);
    if (result != 0)
        return result;
    file.WriteString(plat::Format("   ROTATION %s\n", m_rotation == ROTATE_FULL ? "FULL" : "HALF"));
    file.WriteString(plat::Format("   TFIELDS %d\n", TotalFields.load()));
    file.WriteString(plat::Format("   CFIELD %d\n", CurrentField.load()));
    return 0;
}

uint32_t SPatternMultiB2B::WrittenBlockLines() const
{
    return SPattern::WrittenBlockLines() | kBlockRotation | kBlockFields;
}

int SPatternMultiB2B::ParseKeyword(const std::string& line)
{
    HVLTokenizer tokens(line);
    const std::string key = tokens.NextToken();
    if (!key.empty()) {
        const std::string value = TrimBlockTextLeft(line.substr(key.size() + 1));
        const std::string head = key.substr(0, 3);
        if (head == "ROT") {
            // An empty value still counts as a known keyword, but the line is not taken, so the
            // block does not read as whole.
            if (!value.empty()) {
                m_rotation = value[0] == 'F' ? ROTATE_FULL : ROTATE_HALF;
                TakeBlockLine(kBlockRotation);
            }
            return 0;
        }
        if (head == "TFI") {
            if (!value.empty()) {
                m_totalFields = ParseBlockInt(value);
                TakeBlockLine(kBlockFields);
            }
            return 0;
        }
    }
    return SPattern::ParseKeyword(line);
}
