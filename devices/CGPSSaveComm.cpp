/*
 * Sends "$JSAVE" and listens on the prompt reply list. A line starting "$>", "Save", "Complete"
 * sets the reply event, and other prompt replies are ignored.
 */
#include "devices/CGPSSaveComm.h"

#include "devices/CGPSDataReader.h"
#include "devices/ReplyTokens.h"

CGPSSaveComm::CGPSSaveComm(CGPSDataReader* reader, uint32_t timeoutMs)
    : CGPSCommand(reader, "$JSAVE\r\n", timeoutMs)
{
}

void CGPSSaveComm::Register()
{
    m_reader->AddReplyHandler(&CGPSCommand::OnReply, CGPSDataReader::kReplyPrompt, this);
}

void CGPSSaveComm::CheckReply(const char* line)
{
    const ReplyTokens tokens(line, " ,\t");
    if (tokens.StartWith({"$>", "Save", "Complete"}))
        m_replyEvent->SetEvent();
}
