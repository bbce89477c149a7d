#include "guidance/SMark.h"

void SMark::SetSwathWidth(double width)
{
    m_swathWidth = width;
    if (m_pattern)
        m_pattern->SetSwathWidth(width);
}
