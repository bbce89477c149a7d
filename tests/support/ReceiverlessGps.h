#pragma once
// A GPS device with no receiver behind it: opening, closing and configuring succeed and do
// nothing. A test's device derives from it and says how fixes arrive.
#include <string>

#include "devices/SGps.h"

class ReceiverlessGps : public SGps {
public:
    ReceiverlessGps() : SGps("GPS") {}

    void ReleaseInstance() override {}
    int DoOpen() override { return 1; }
    int DoClose() override { return 1; }
    bool RestartReader() override { return true; }
    void SetReplyCapture(bool) override {}
    std::string GetStatusText() override { return {}; }
    bool IsConfigured() override { return true; }
    CGPSDataReader* GetReader() override { return nullptr; }
};
