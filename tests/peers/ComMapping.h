#pragma once
// Points a COM port at a peer's device for as long as the object lives:
//   peers::ReceiverPeer receiver;
//   peers::ComMapping com2(2, receiver.DevicePath());
#include <string>

namespace peers {

class ComMapping {
public:
    ComMapping(int port, const std::string& devicePath);
    ComMapping(const ComMapping&) = delete;
    ComMapping& operator=(const ComMapping&) = delete;
    ~ComMapping();

private:
    int m_port;
};

}  // namespace peers
