/*
 * One forced-baud step: ShowStatus moves the local port to the trial rate just before
 * "$JBAUD,57600" is written, and IsDone waits out the time-out and then moves the port to the
 * final rate.
 */
#include "devices/CGPSForceBaudComm.h"

#include "devices/CGPSDataReader.h"
#include "platform/kernel/Format.h"

CGPSForceBaudComm::CGPSForceBaudComm(CGPSDataReader* reader, uint32_t timeoutMs, uint32_t sendRate,
                                     uint32_t finalRate)
    : CGPSBaudComm(reader, plat::Format("$JBAUD,%d\r\n", kReceiverBaud), timeoutMs, kReceiverBaud, false),
      m_sendRate(sendRate),
      m_finalRate(finalRate)
{
}

void CGPSForceBaudComm::CheckReply(const char*)
{
    // Keeping the reply event reset means no reply can finish the step early.
    m_replyEvent->ResetEvent();
}

void CGPSForceBaudComm::ShowStatus()
{
    CGPSCommand::ShowStatus();
    m_reader->SetPortBaud(m_sendRate);
}

bool CGPSForceBaudComm::IsDone()
{
    if (!HasTimedOut())
        return false;
    m_reader->SetPortBaud(m_finalRate);
    return true;
}
