#pragma once
// The framework's progress bar ("msctls_progress32" class): a range, a position kept inside it,
// a step that starts over past the end, horizontal or vertical (PBS_VERTICAL).
#include "platform/ui/CWnd.h"
#include "platform/ui/CommCtrl.h"

class CProgressCtrl : public CWnd {
public:
    using CWnd::Create;
    bool Create(uint32_t style, const RECT& rect, CWnd* parent, unsigned id);

    void SetRange(short low, short high);
    void SetRange32(int low, int high);
    void GetRange(int& low, int& high) const;
    int GetPos() const;
    int SetPos(int pos);  // returns the previous position
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
};
