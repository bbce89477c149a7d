#pragma once
// Where tool bars sit: a frame's docking site (kept out of sight here) or the inside of a
// floating small frame. Made by the frames, it deletes itself when its window goes.
#include "platform/ui/CWnd.h"

class CDockBar : public CWnd {
    DECLARE_DYNAMIC(CDockBar)

public:
    explicit CDockBar(bool floating) : m_bFloating(floating) {}

    // A hidden child of parent, empty until something is moved in.
    bool Create(CWnd* parent, unsigned id);
    using CWnd::Create;

    const bool m_bFloating;

protected:
    void PostNcDestroy() override;
};
