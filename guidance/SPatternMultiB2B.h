#pragma once
// Multi back-to-back: up to ten fields, each with its own A/B line, flown together swath by
// swath: one pass on each field in turn, then the next swath out. With HALF rotation every
// second round visits the fields in reverse order, so the aircraft turns into the nearest one.
#include <atomic>

#include "guidance/SPattern.h"

enum FieldRotation : int {
    ROTATE_HALF = 0,
    ROTATE_FULL = 1,
};

// The field guidance flies on: the field of the current pass of the pattern in use. Read by the
// draw thread.
extern std::atomic<int> CurrentField;
// The number of fields the pilot sets up (1..9) and the rotation a new pattern takes.
extern std::atomic<int> TotalFields;
extern std::atomic<int> RotateMode;

class SPatternMultiB2B : public SPattern {
public:
    SPatternMultiB2B();

    int SwathForPass(int pass) override;
    void SwathRange(int& low, int& high) override;
    // Point k is point A (k even) or B (k odd) of line k / 2, so a block's letters run A, B for
    // line 0, C, D for line 1 and so on. No offset shift.
    int SetABPoint(int point, const tagLOC3& position) override;
    bool IsValidPass(int pass) override;
    void CopyFrom(const SPattern& other) override;
    // The base block, then the rotation, the number of fields and the current field.
    int WritePat(CStdioFile& file, bool withHeader) override;
    // Takes ROTATION and TFIELDS; CFIELD is not read back and ends the block.
    int ParseKeyword(const std::string& line) override;

    // The field (line) a pass flies on. Has no side effect, so scanning passes leaves guidance
    // where it is.
    int FieldOfPass(int pass) const;

    int GetRotation() const { return m_rotation; }
    void SetRotation(int rotation) { m_rotation = rotation; }
    int GetTotalFields() const { return m_totalFields; }
    void SetTotalFields(int count) { m_totalFields = count; }

protected:
    void OnCurrentPassChanged() override;
    uint32_t WrittenBlockLines() const override;

private:
    static constexpr uint32_t kBlockRotation = kBlockKindLines;
    static constexpr uint32_t kBlockFields = kBlockKindLines << 1;

    int FieldCount() const;
    int SwathOfPass(int pass) const;

    int m_rotation = ROTATE_FULL;
    int m_totalFields = 1;
};
