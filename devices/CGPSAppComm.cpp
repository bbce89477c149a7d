/*
 * Registers only on the prompt list and ignores every line, so only its time-out ends it.
 */
#include "devices/CGPSAppComm.h"

#include "devices/CGPSDataReader.h"

void CGPSAppComm::Register()
{
    m_reader->AddReplyHandler(&CGPSCommand::OnReply, CGPSDataReader::kReplyPrompt, this);
}

void CGPSAppComm::CheckReply(const char*) {}
