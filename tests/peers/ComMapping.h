#pragma once
// Points a COM port at a peer's device for as long as the object lives:
//   peers::ReceiverPeer receiver;
//   peers::ComMapping com2(2, receiver.DevicePath());
// At its end the port is given back only while it still leads to that device: a mapping made
// since, by another peer or the test, stays.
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
    std::string m_path;
};

}  // namespace peers
