/*
 * Carries one receiver command through the reader: its text, the clamped length that goes out, a
 * time-out chosen by the GPS port, and a shared manual-reset event its reply handler signals. The
 * reader calls Register, stamps the sent tick and writes the text, then polls IsDone until a reply
 * or the time-out ends it.
 */
#include "devices/CGPSCommand.h"

#include <strings.h>

#include <algorithm>

#include "app/CVelmoraApp.h"
#include "devices/CGPSDataReader.h"
#include "devices/ReplyTokens.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"

namespace {

uint32_t TimeoutForPort(uint32_t timeoutMs)
{
    const std::string port = theApp.GetGpsPortName();
    // The port name is compared without regard to case, so "com2" keeps the given time-out and
    // "COM4" gets kOtherPortTimeoutMs.
    return strcasecmp(port.c_str(), "COM2") == 0 ? timeoutMs : CGPSCommand::kOtherPortTimeoutMs;
}

}  // namespace

CGPSCommand::CGPSCommand(CGPSDataReader* reader, std::string text, uint32_t timeoutMs)
    : m_reader(reader),
      m_text(std::move(text)),
      m_length(std::min(m_text.size(), kMaxLength)),
      m_timeout(TimeoutForPort(timeoutMs)),
      m_replyEvent(std::make_shared<CEvent>(false, true))
{
}

CGPSCommand::~CGPSCommand() = default;

void CGPSCommand::ClampLength(size_t maximum)
{
    m_length = std::min({m_length, maximum, m_text.size()});
}

void CGPSCommand::OnReply(const char* line, void* context)
{
    // The context is the command itself, as Register passes this.
    static_cast<CGPSCommand*>(context)->CheckReply(line);
}

void CGPSCommand::Register()
{
    m_reader->AddReplyHandler(&CGPSCommand::OnReply, CGPSDataReader::kAllReplyLists, this);
}

void CGPSCommand::CheckReply(const char* line)
{
    const ReplyTokens tokens(line, ",");
    if (tokens.StartWith({"$>"}))
        m_replyEvent->SetEvent();
}

void CGPSCommand::ShowStatus()
{
    m_reader->SetStatusText(plat::Format("Configuring GPS... %s", m_text));
}

void CGPSCommand::Finish() {}

bool CGPSCommand::IsReplied() const
{
    return WaitForSingleObject(*m_replyEvent, 0) == WAIT_OBJECT_0;
}

bool CGPSCommand::HasTimedOut() const
{
    // Unsigned subtraction stays right across the wrap: sent at 0xFFFFFF00 and now 0x100 gives 512
    // ms.
    return GetTickCount() - m_sentTick > m_timeout;
}

// The event stays signalled: a caller waiting for the reply must see it even when the reader
// has already moved on.
bool CGPSCommand::IsDone()
{
    return IsReplied() || HasTimedOut();
}
