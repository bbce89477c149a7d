/*
 * Waits for the receiver's confirmation of one baud rate, listening on the JBAUD reply list or on
 * the prompt list as chosen at construction.
 */
#include "devices/CGPSBaudComm.h"

#include <string>

#include "devices/CGPSDataReader.h"
#include "devices/ReplyTokens.h"

CGPSBaudComm::CGPSBaudComm(CGPSDataReader* reader, std::string text, uint32_t timeoutMs,
                           uint32_t baud, bool baudReplies)
    : CGPSCommand(reader, std::move(text), timeoutMs), m_baud(baud), m_baudReplies(baudReplies)
{
}

void CGPSBaudComm::Register()
{
    m_reader->AddReplyHandler(&CGPSCommand::OnReply,
                              m_baudReplies ? CGPSDataReader::kReplyBaud : CGPSDataReader::kReplyPrompt, this);
}

void CGPSBaudComm::CheckReply(const char* line)
{
    // Tokens split on space, comma and tab; with baud 57600, both "$> JBAUD 57600" and
    // "$>JBAUD,57600,OTHER" signal the reply event.
    const ReplyTokens tokens(line, " ,\t");
    const std::string rate = std::to_string(m_baud);
    if (tokens.StartWith({"$>", "JBAUD", rate}) || tokens.StartWith({"$>JBAUD", rate, "OTHER"}))
        m_replyEvent->SetEvent();
}
