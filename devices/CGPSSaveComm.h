#pragma once
// "$JSAVE": the receiver stores its settings, which takes it a while; done at its
// "$> Save Complete" reply.
#include "devices/CGPSCommand.h"

class CGPSSaveComm : public CGPSCommand {
public:
    CGPSSaveComm(CGPSDataReader* reader, uint32_t timeoutMs);

    void Register() override;
    void CheckReply(const char* line) override;
};
