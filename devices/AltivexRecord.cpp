#include "devices/AltivexRecord.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

// The toolkit may have set the process's locale; a laser writes '.' as its decimal point.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

AltivexParserState AltivexRecord::PushByte(uint8_t byte)
{
    if (m_state != ALTIVEX_COLLECTING)
        return m_state;
    m_bytes[m_length++] = byte;
    if (byte == kEnd) {
        if (m_length == kSize)
            m_state = ALTIVEX_RECORD_COMPLETE;
        else
            Clear();
    } else if (m_length == kSize) {
        Clear();  // ten characters and still no carriage return
    }
    return m_state;
}

double AltivexRecord::Reading() const
{
    char text[kSize] = {};
    for (size_t i = 0; i + 1 < kSize && i < m_length; ++i)
        text[i] = static_cast<char>(m_bytes[i]);
    return strtod_l(text, nullptr, CLocale());
}

void AltivexRecord::Clear()
{
    m_bytes.fill(0);
    m_length = 0;
    m_state = ALTIVEX_COLLECTING;
}

void AltivexRecord::SetIdle()
{
    Clear();
    m_state = ALTIVEX_IDLE;
}
