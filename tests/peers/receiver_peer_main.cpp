// A GPS receiver on a pseudo-terminal for running the program by hand:
//   velmora_receiver_peer [--bin1 HZ] [--bin2 HZ] [--gga HZ] [--vtg HZ] [--rmc HZ]
// prints the device to point the GPS port at (VELMORA_COM2=...), streams until interrupted and
// prints each command it receives.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/peers/ReceiverPeer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    peers::ReceiverPeer::Options options;
    options.recordSent = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const double hz = std::strtod(argv[i + 1], nullptr);
        if (!std::strcmp(argv[i], "--bin1"))
            options.output.bin1Hz = hz;
        else if (!std::strcmp(argv[i], "--bin2"))
            options.output.bin2Hz = hz;
        else if (!std::strcmp(argv[i], "--gga"))
            options.output.ggaHz = hz;
        else if (!std::strcmp(argv[i], "--vtg"))
            options.output.vtgHz = hz;
        else if (!std::strcmp(argv[i], "--rmc"))
            options.output.rmcHz = hz;
        else {
            std::fprintf(stderr, "usage: %s [--bin1 HZ] [--bin2 HZ] [--gga HZ] [--vtg HZ] [--rmc HZ]\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    peers::ReceiverPeer peer(options);
    std::printf("receiver on %s\n  VELMORA_COM2=%s\n", peer.DevicePath().c_str(), peer.DevicePath().c_str());
    std::fflush(stdout);
    size_t shown = 0;
    while (!g_stop) {
        peer.WaitForCommands(shown + 1, std::chrono::milliseconds(200));
        const auto commands = peer.Commands();
        for (; shown < commands.size(); ++shown)
            std::printf("< %s\n", commands[shown].text.c_str());
        std::fflush(stdout);
    }
    return 0;
}
