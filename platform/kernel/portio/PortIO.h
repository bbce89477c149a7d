#pragma once
// The port-access library's two calls: the program's one way to the printer port (the lightbar
// and the remote switches) and to the PC's interval timer (the lightbar's byte timing).
//
// Ports served: 0x378 the printer port's data register (written), 0x379 its status register
// (read), 0x37A its control register (never used: reads 0xFF, writes ignored); 0x40 to 0x43 the
// interval timer (VirtualPit). Any other port reads 0xFF and ignores writes. Only the low byte
// of a written value counts, and a read gives its byte in the low byte.
//
// The backend of the printer port is chosen once, at its first use, here and nowhere else: the
// environment variable VELMORA_PARPORT names a ppdev device (in the aircraft /dev/parport0);
// without it the simulated lightbar serves. A named device that cannot be opened is reported
// on the debug output and by ParallelPortError, and the simulated lightbar serves instead, so
// the program runs on without its lightbar.
//
// Threads: any.
#include <cstdint>
#include <string>

uint16_t Inp32(uint16_t port);
void Out32(uint16_t port, uint16_t value);

namespace plat {

class SimulatedLightbar;

constexpr uint16_t kLptDataPort = 0x378;
constexpr uint16_t kLptStatusPort = 0x379;
constexpr uint16_t kLptControlPort = 0x37A;

// The simulated lightbar, whether or not it serves the port.
SimulatedLightbar& TheSimulatedLightbar();
// Why the named device does not serve; empty when it does or when none is named.
std::string ParallelPortError();
// Whether a ppdev device serves the port.
bool IsParallelPortDevice();
// Chooses the backend again: a ppdev device path, or "" for the simulated lightbar; returns
// what ParallelPortError then gives. Only while no thread uses the port (tests, set-up).
std::string SelectParallelPort(const std::string& device);

}  // namespace plat
