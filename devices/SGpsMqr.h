#pragma once
// A variant of the serial receiver for receivers that send no position messages this program
// reads (type "MQR"): its reader runs and takes commands, but it never yields a fix. Nothing in
// the program creates one yet.
#include "devices/SGpsSerial.h"

class SGpsMqr : public SGpsSerial {
public:
    SGpsMqr();
    explicit SGpsMqr(const Timing& timing);

    int ReadLine(std::string& line, int timeoutMs) override;
    void ComputeFixQuality() override;
    bool HasFreshData(int timeoutMs) override;
    bool TakeLatestPosition() override;
};
