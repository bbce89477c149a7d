/*
 * Routes the two port calls by port number: the printer port's data and status registers go to one
 * backend, the timer's ports to VirtualPit, and anything else reads 0xFF. The backend is chosen
 * lazily on first use from VELMORA_PARPORT and can be chosen again by SelectParallelPort. The
 * backend pointer is atomic so port calls read it without the lock, while the lock guards the
 * owned device and its error text during a selection.
 */
#include "platform/kernel/portio/PortIO.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/portio/PpdevPort.h"
#include "platform/kernel/portio/SimulatedLightbar.h"
#include "platform/kernel/portio/VirtualPit.h"

namespace plat {

namespace {

// active always points at either the simulated lightbar or the device owned here, never at
// anything else.
struct Selection {
    std::mutex lock;
    std::unique_ptr<PpdevPort> device;
    std::string error;
    std::atomic<ParallelPortBackend*> active{nullptr};
};

Selection& TheSelection()
{
    static Selection selection;
    return selection;
}

std::string Select(Selection& s, const std::string& device)
{
    std::lock_guard lock(s.lock);
    // active is moved to the simulated lightbar before the old device is destroyed, so it never
    // points at a freed device, and it stays there when opening fails.
    s.active = &TheSimulatedLightbar();
    s.device.reset();
    s.error.clear();
    if (!device.empty()) {
        s.device = PpdevPort::Open(device, s.error);
        if (s.device)
            s.active = s.device.get();
        else
            OutputDebugString(s.error + "; the lightbar is simulated\n");
    }
    return s.error;
}

ParallelPortBackend& Active()
{
    Selection& s = TheSelection();
    static std::once_flag chosen;
    // call_once makes the environment read happen exactly once even when several threads make the
    // first port call together.
    std::call_once(chosen, [&s] {
        const char* device = std::getenv("VELMORA_PARPORT");
        Select(s, device ? device : "");
    });
    return *s.active.load();
}

}  // namespace

SimulatedLightbar& TheSimulatedLightbar()
{
    static SimulatedLightbar lightbar;
    return lightbar;
}

std::string ParallelPortError()
{
    // Active() runs first so the one-time choice from the environment has happened and cannot
    // later overwrite the result read here.
    Active();
    Selection& s = TheSelection();
    std::lock_guard lock(s.lock);
    return s.error;
}

bool IsParallelPortDevice()
{
    return &Active() != static_cast<ParallelPortBackend*>(&TheSimulatedLightbar());
}

std::string SelectParallelPort(const std::string& device)
{
    // Forcing the one-time choice first keeps it from running later and replacing the backend
    // selected here.
    Active();
    return Select(TheSelection(), device);
}

}  // namespace plat

uint16_t Inp32(uint16_t port)
{
    if (port == plat::kLptStatusPort)
        return plat::Active().ReadStatus();
    if (port >= plat::VirtualPit::kCounter0Port && port <= plat::VirtualPit::kControlPort)
        return plat::VirtualPit::Instance().Read(port);
    return 0xFF;
}

void Out32(uint16_t port, uint16_t value)
{
    // Only the low byte is sent, so a value such as 0x1A5 writes 0xA5.
    const auto byte = static_cast<uint8_t>(value & 0xFF);
    if (port == plat::kLptDataPort)
        plat::Active().WriteData(byte);
    else if (port >= plat::VirtualPit::kCounter0Port && port <= plat::VirtualPit::kControlPort)
        plat::VirtualPit::Instance().Write(port, byte);
}
