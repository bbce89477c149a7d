#pragma once
// A text of the information panel beside the map that turns to night colours: olive text on
// black (green when disabled) when the document's DisplayMode is night; a plain static by day.
#include "platform/ui/CStatic.h"

class CMyStatic : public CStatic {
public:
    CMyStatic();

protected:
    bool OnChildNotify(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
