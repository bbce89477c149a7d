/*
 * Repeats SComm::Open, without flow control, up to the set number of attempts, pausing after each
 * failure.
 */
#include "devices/PortOpenRetry.h"

#include "platform/kernel/SysTime.h"

SCommError PortOpenRetry::Open(SComm& port, int number, int baud, char16_t parity, int dataBits,
                               int stopBits) const
{
    SCommError result = SCOMM_NOT_OPEN;
    // With zero or fewer attempts the port is never tried and SCOMM_NOT_OPEN comes back.
    for (int attempt = 0; attempt < m_attempts; ++attempt) {
        result = port.Open(number, baud, parity, dataBits, stopBits, false);
        if (result == SCOMM_OK)
            break;
        if (m_sleep)
            m_sleep(m_pauseMs);
        else
            Sleep(m_pauseMs);
    }
    return result;
}
