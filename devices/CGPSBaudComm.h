#pragma once
// A baud-rate command ("$JBAUD,<rate>"): done when the receiver confirms the rate, either as
// "$> JBAUD <rate>" or, for its other port, as "$>JBAUD,<rate>,OTHER".
#include "devices/CGPSCommand.h"

class CGPSBaudComm : public CGPSCommand {
public:
    // With baudReplies the command listens to the "$>JBAUD" replies, else to the plain prompt.
    CGPSBaudComm(CGPSDataReader* reader, std::string text, uint32_t timeoutMs, uint32_t baud,
                 bool baudReplies);

    void Register() override;
    void CheckReply(const char* line) override;

    uint32_t GetBaud() const { return m_baud; }

protected:
    uint32_t m_baud;
    bool m_baudReplies;
};
