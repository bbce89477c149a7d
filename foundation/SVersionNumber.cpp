/*
 * Writes the four stored parts as dotted text, showing the asked number of parts or, when none is
 * asked, dropping trailing zero parts.
 */
#include "foundation/SVersionNumber.h"

#include "platform/kernel/Format.h"

std::string SVersionNumber::Format(int parts) const
{
    int count = parts;
    if (count <= 0) {
        count = 4;
        while (count > 1 && m_parts[count - 1] == 0)
            --count;
    }
    const int* p = m_parts;
    if (count >= 4)
        return plat::Format("%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
    if (count == 3)
        return plat::Format("%d.%d.%d", p[0], p[1], p[2]);
    return plat::Format("%d.%d", p[0], p[1]);
}
