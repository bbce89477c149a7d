#pragma once
// "$JRAD,3": starts the receiver's q-Fix and reads its answer. "OK" is done; "FAILED Not
// Subscribed" is done and marks the reader's start-up as refused; "FAILED Not Enough Stable"
// is done and queues the same start again, with a long time-out, for when the receiver is ready.
#include "devices/CGPSCommand.h"

class CGPSInitQfix : public CGPSCommand {
public:
    CGPSInitQfix(CGPSDataReader* reader, uint32_t timeoutMs);

    void Register() override;
    void CheckReply(const char* line) override;
    // A refused start becomes the reader's port error kQfixRefused.
    void Finish() override;

    bool IsRefused() const { return m_refused; }

private:
    bool m_refused = false;
    bool m_retryQueued = false;  // a repeated answer queues one retry, not one each
};
