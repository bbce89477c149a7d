#pragma once
// A real printer port through Linux's ppdev driver (/dev/parport0 and its like): the data
// register written with PPWDATA, the status register read with PPRSTATUS, the port claimed for
// this process while it is open. The lightbar and the remote switches of the cockpit PC hang on
// it.
//
// Threads: any; the driver serialises the calls on its device.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/portio/ParallelPortBackend.h"

namespace plat {

class PpdevPort : public ParallelPortBackend {
public:
    // The port at that device, claimed; null with a text for the pilot's maintainer in error
    // when the device is missing, not permitted or not a parallel port.
    static std::unique_ptr<PpdevPort> Open(const std::string& device, std::string& error);
    // The text Open gives for a failure with that errno, while opening the device or (claiming)
    // while claiming the port.
    static std::string DescribeError(const std::string& device, int error, bool claiming);

    ~PpdevPort() override;
    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;

    void WriteData(uint8_t value) override;
    // 0 when the driver refuses the read.
    uint8_t ReadStatus() override;

private:
    explicit PpdevPort(int fd) : m_fd(fd) {}
    int m_fd;
};

}  // namespace plat
