#pragma once
// The swath-guidance controller: the one object that holds the guidance settings the pilot flies
// by. So far it carries the sideways offset of a newly captured A/B line and the group size of
// the QUICKTRACK_X pattern.
class SPattern;

class CSwathing {
public:
    CSwathing() = default;
    virtual ~CSwathing() = default;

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
    double m_offsetDistance = 9.906;
    int m_userOffsetFlag = 0;
    int m_qtxNumberOfSwaths = 3;
};

extern CSwathing g_Swathing;
