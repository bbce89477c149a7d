// A flow or gate controller on a pseudo-terminal for running the program by hand:
//   velmora_controller_peer [--kind rivulon|dual|skimwell|sluicor|pwx2|rv2|silent] [--every MS]
//                           [--after SECONDS]
// prints the device to point the controller's port at (VELMORA_COM1=...), reports as the kind
// does every MS milliseconds (100 by default) from SECONDS on (0 by default), answers the
// program's probes, and prints everything it receives with the seconds since its start. The
// second-generation controller (rv2) answers each frame as it comes, from SECONDS on, and
// prints each frame decoded.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/peers/ControllerPeer.h"
#include "tests/peers/Rv2ControllerPeer.h"
#include "tests/peers/Rv2MessageText.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

// A unit as a line of the record: text as it is without its line end, bytes in hex.
std::string Shown(const peers::ControllerUnit& unit)
{
    std::string text = unit.text;
    if (unit.kind == peers::ControllerUnitKind::Record) {
        std::string hex;
        char two[4];
        for (unsigned char c : text) {
            std::snprintf(two, sizeof two, "%02X ", c);
            hex += two;
        }
        return "[" + hex + "]";
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--kind rivulon|dual|skimwell|sluicor|pwx2|rv2|silent] [--every MS] [--after SECONDS]\n",
                 program);
    return 2;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The second-generation controller: quiet until `after` seconds, then answering every frame.
int PlayRv2(double after)
{
    peers::Rv2ControllerPeer peer;
    peer.PlayFittedController();
    peer.SetSilent(after > 0.0);
    std::printf("rv2 controller on %s\n  VELMORA_COM1=%s\n", peer.DevicePath().c_str(), peer.DevicePath().c_str());
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    bool silent = after > 0.0;
    size_t shown = 0;
    while (!g_stop) {
        if (silent && SecondsSince(start) >= after) {
            peer.SetSilent(false);
            silent = false;
        }
        peer.WaitForFrames(shown + 1, std::chrono::milliseconds(100));
        const auto frames = peer.Frames();
        for (; shown < frames.size(); ++shown) {
            const peers::Rv2Frame& frame = frames[shown];
            std::string notes;
            if (!frame.whole)
                notes += " [no CR LF]";
            if (!(frame.line == peers::Rv2ControllerPeer::kControllerLine))
                notes += " [not at 38400 8N2: not answered]";
            std::printf("%9.3f < %s%s\n", SecondsSince(start), peers::DescribeRv2Message(frame.message).c_str(),
                        notes.c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string kind = "rivulon";
    long every = 100;
    double after = 0.0;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return Usage(argv[0]);
        if (!std::strcmp(argv[i], "--kind"))
            kind = argv[i + 1];
        else if (!std::strcmp(argv[i], "--every"))
            every = std::strtol(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--after"))
            after = std::strtod(argv[i + 1], nullptr);
        else
            return Usage(argv[0]);
    }
    if (every <= 0 || after < 0.0)
        return Usage(argv[0]);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (kind == "rv2")
        return PlayRv2(after);

    using peers::ControllerPeer;
    std::string report;
    uint32_t rate = 0;
    ControllerPeer::Channel channel{40.0, 12.5, 0x80, 377};
    if (kind == "rivulon") {
        report = ControllerPeer::RivulonStatus(channel);
        rate = 38400;
    } else if (kind == "dual") {
        report = ControllerPeer::DualRivulonStatus(channel, channel, true);
        rate = 38400;
    } else if (kind == "skimwell") {
        ControllerPeer::Report r;
        r.swath = 65.0;
        r.cal = 125;
        report = ControllerPeer::SkimwellReport(r);
        rate = 9600;
    } else if (kind == "sluicor" || kind == "pwx2") {
        report = ControllerPeer::GateStateRecord(GateStatus{});
        rate = 38400;
    } else if (kind != "silent") {
        return Usage(argv[0]);
    }

    ControllerPeer peer;
    if (rate)
        peer.SetLineRate(rate);
    if (kind == "sluicor")
        peer.PlayGate(peers::ControllerGate::Sluicor);
    else if (kind == "pwx2")
        peer.PlayGate(peers::ControllerGate::Pwx2);
    std::printf("%s controller on %s\n  VELMORA_COM1=%s\n", kind.c_str(), peer.DevicePath().c_str(),
                peer.DevicePath().c_str());
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&start] { return SecondsSince(start); };
    bool speaking = false;
    size_t shown = 0;
    while (!g_stop) {
        if (!speaking && !report.empty() && seconds() >= after) {
            peer.Speak(report, std::chrono::milliseconds(every));
            speaking = true;
        }
        peer.WaitForUnits(shown + 1, std::chrono::milliseconds(100));
        const auto units = peer.Units();
        for (; shown < units.size(); ++shown)
            std::printf("%9.3f < %s\n", seconds(), Shown(units[shown]).c_str());
        std::fflush(stdout);
    }
    return 0;
}
