/*
 * Sends "$JRAD,3" and sorts the JRAD replies by their leading tokens, split on space, comma and
 * tab. "OK" and "Not Subscribed" both end the command, and the second records a refusal that
 * Finish turns into the reader's port error. "Not Enough Stable" ends it and queues one new copy
 * with the long retry time-out.
 */
#include "devices/CGPSInitQfix.h"

#include <memory>

#include "devices/CGPSDataReader.h"
#include "devices/ReplyTokens.h"

CGPSInitQfix::CGPSInitQfix(CGPSDataReader* reader, uint32_t timeoutMs)
    : CGPSCommand(reader, "$JRAD,3\r\n", timeoutMs)
{
}

void CGPSInitQfix::Register()
{
    // Registers only on the JRAD reply list, so replies from the other lists do not reach
    // CheckReply.
    m_reader->AddReplyHandler(&CGPSCommand::OnReply, CGPSDataReader::kReplyRad, this);
}

void CGPSInitQfix::CheckReply(const char* line)
{
    const ReplyTokens tokens(line, " ,\t");
    if (tokens.StartWith({"$>JRAD", "3", "OK"})) {
        m_refused = false;
        m_replyEvent->SetEvent();
    } else if (tokens.StartWith({"$>JRAD", "3", "FAILED", "Not", "Subscribed"})) {
        m_refused = true;
        m_replyEvent->SetEvent();
    } else if (tokens.StartWith({"$>JRAD", "3", "FAILED", "Not", "Enough", "Stable"})) {
        m_replyEvent->SetEvent();
        if (m_retryQueued)
            return;
        m_retryQueued = true;
        // Called on the reader thread while this command is current: the retry waits in the ring.
        m_reader->EnqueueCommand(std::make_unique<CGPSInitQfix>(m_reader, m_reader->GetTiming().qfixRetryTimeoutMs));
    }
}

void CGPSInitQfix::Finish()
{
    if (m_refused)
        m_reader->SetPortError(CGPSDataReader::kQfixRefused);
}
