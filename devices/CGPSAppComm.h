#pragma once
// A receiver command whose reply is not looked at: it is done when its time-out has passed.
#include "devices/CGPSCommand.h"

class CGPSAppComm : public CGPSCommand {
public:
    using CGPSCommand::CGPSCommand;

    void Register() override;
    void CheckReply(const char* line) override;
};
