#pragma once
// The swath-guidance controller: the one object that holds the guidance settings the pilot flies
// by. So far it carries the pattern in use with the stored type, direction and swath width that
// a new pattern takes, the sideways offset of a newly captured A/B line and the group size of
// the QUICKTRACK_X pattern.
#include <memory>

#include "guidance/PatternType.h"

class SPattern;

class CSwathing {
public:
    CSwathing();
    virtual ~CSwathing();

    // Stores the type; the pattern in use is replaced by a new one of that type, with the stored
    // direction and the controller's swath width (no pattern when the type has no kind).
    void SetPatternType(int type);
    // Stores the direction and gives it to the pattern in use.
    void SetDirection(int direction);
    // Only 0 < width < 10000 is taken (metres).
    void SetSwathWidth(double width);
    // Of the pattern in use, else the stored type and direction.
    int GetPatternType() const;
    int GetDirection() const;
    // The pattern in use's width, else the controller's own (metres).
    double GetSwathWidth() const;
    // The swath of the current pass; 0 without a pattern in use.
    int GetManualSwathNumber() const;
    SPattern* GetCurrentPattern() const { return m_pattern.get(); }

    // Moves points A and B of line 0 sideways from where they were captured (A0, B0) by the
    // offset distance, towards the pattern's direction. A pattern read from a file brings its own
    // offset. Called when point B is set.
    void ApplyOffsetShift(SPattern* pattern);

    // Metres; a newly captured line is shifted by it.
    double GetOffsetDistance() const { return m_offsetDistance; }
    void SetOffsetDistance(double metres) { m_offsetDistance = metres; }
    // Set when the pilot entered an offset; cleared by the shift.
    int GetUserOffsetFlag() const { return m_userOffsetFlag; }
    void SetUserOffsetFlag(int flag) { m_userOffsetFlag = flag; }
    // The "QTX_Number_Of_Swaths" setting: a QUICKTRACK_X pattern takes it when it is built.
    int GetQtxNumberOfSwaths() const { return m_qtxNumberOfSwaths; }
    void SetQtxNumberOfSwaths(int count) { m_qtxNumberOfSwaths = count; }

private:
    std::unique_ptr<SPattern> m_pattern;
    int m_patternType = PT_BACK_TO_BACK;
    int m_direction = PD_RIGHT;
    double m_swathWidth = 19.812;
    double m_offsetDistance = 9.906;
    int m_userOffsetFlag = 0;
    int m_qtxNumberOfSwaths = 3;
};

extern CSwathing g_Swathing;
