#pragma once
// The pilot's saved return points. So far it only tells whether a mark is being loaded into the
// guidance state, during which a pattern's line must not be shifted again.
class CMarks {
public:
    CMarks() = default;
    virtual ~CMarks() = default;

    // 1 while a mark is being loaded into the guidance state, else 0.
    int GetReturnFlag() const { return m_returnFlag; }

private:
    int m_returnFlag = 0;
};

extern CMarks g_Marks;
