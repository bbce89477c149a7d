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

    // Points the port at a path that never exists: once a peer hangs up, its pseudo-terminal's
    // number may be handed to another test's device, which a reopen must not reach.
    void Vanish();

private:
    int m_port;
};

}  // namespace peers
