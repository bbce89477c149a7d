#pragma once
// The GPS device of the simulated aircraft: at every fix request it advances the drive, has the
// block a receiver would send built for it, and decodes that block as the receiver's own, so
// the whole program runs without a receiver. Receiver commands go nowhere. Unlike the
// receiver, every request decodes a new fix, the heading is the drive's own, and no delay
// compensation is applied. User-interface thread only.
#include <string>

#include "devices/CBin1Simulator.h"
#include "devices/GpsBin1Decoder.h"
#include "devices/SGps.h"

class CGpsDrive;

class SGpsSimulate : public SGps {
public:
    // The drive is the caller's and must outlive the device.
    explicit SGpsSimulate(CGpsDrive* drive);

    void ReleaseInstance() override;
    int DoClose() override;
    int DoOpen() override;
    bool RestartReader() override;
    void SetReplyCapture(bool capture) override;
    std::string GetStatusText() override;
    bool IsConfigured() override;
    CGPSDataReader* GetReader() override;
    void ComputeFixQuality() override;
    bool HasFreshData(int timeoutMs) override;
    // The current fix becomes the previous decode; a new one is decoded and published.
    bool TakeLatestPosition() override;

    // Advances the drive and decodes its block; a valid fix also goes into the ring.
    void DecodeSimulated(SPosGps& out);

private:
    CGpsDrive* m_drive;
    CBin1Simulator m_builder;
    GpsBin1Decoder m_decoder;
    SPosGps m_working;
};
