// The position server's shared memory is another program's: whatever image it holds, every
// read of the client must stay inside the memory and the caller's buffers, and a read that
// succeeds must have copied a ring entry. The client is connected to named objects this
// process made; each input becomes the memory's whole image.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cv_util1/PositionAPI.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/SharedMutex.h"
#include "platform/kernel/SharedSignal.h"
#include "platform/kernel/WinPath.h"

namespace {

struct Server {
    Server()
    {
        // Names of its own, so runs side by side do not meet.
        plat::SetDriveRoot('C', "/tmp/velmora-position-fuzz-" + std::to_string(getpid()));
        mapping = CreateFileMapping(kPapiMemoryName, sizeof(PapiSharedMemory));
        mutex = CreateMutex(false, kPapiMutexName);
        event = CreateEvent(false, false, kPapiNewPositionEventName);
        memory = mapping ? static_cast<PapiSharedMemory*>(MapViewOfFile(mapping)) : nullptr;
        if (!memory || !mutex || !event || client.InitNextInstance() != 1)
            std::abort();
    }
    HANDLE mapping = nullptr;
    HANDLE mutex = nullptr;
    HANDLE event = nullptr;
    PapiSharedMemory* memory = nullptr;
    PositionAPI client;
};

// A caller's buffers as the methods require them, with guard bytes after.
constexpr size_t kGuard = 16;
struct Buffers {
    char text[kPapiStatusTextBytes + kGuard];
    char path[128 + kGuard];
    unsigned char packet[128 + kGuard];
};

void CheckGuards(const Buffers& b)
{
    for (size_t i = 0; i < kGuard; ++i)
        if (b.text[kPapiStatusTextBytes + i] != '#' || b.path[128 + i] != '#' || b.packet[128 + i] != '#')
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Server server;
    PositionAPI& client = server.client;
    std::memset(server.memory, 0, sizeof(PapiSharedMemory));
    std::memcpy(server.memory, data, std::min(size, sizeof(PapiSharedMemory)));
    if (size > 0)
        SetEvent(server.event);

    Buffers b;
    std::memset(&b, '#', sizeof b);
    const int32_t latest = server.memory->latestIndex;
    const bool inRing = latest >= 0 && latest < kPapiRingSize;
    if (client.bGetCurrentPosition() != (inRing ? 1 : 0))
        std::abort();
    if (inRing) {
        const double copied = client.dGetLatRadians();
        if (std::memcmp(&copied, &server.memory->ring[latest].dLat, sizeof copied) != 0)
            std::abort();
    }
    client.bGetCurrentPosition(0u);
    client.bGetNextPosition(0u);
    client.bGetFirstPosition(0u);
    client.bGetLastPosition(0u);
    client.bGetPredictedPosition(0u, 250.0);
    client.bGetPredictedPosition(-1000.0);
    client.ReadPositionPacket(b.packet, size > 0 ? static_cast<int8_t>(data[0]) * 4 : -1);

    double utc = 0;
    unsigned short week = 0;
    float third = 0;
    client.GetPosUtcTime(&utc, &week, &third);
    (void)client.dGetLat();
    (void)client.dGetLon();
    (void)client.dGetTrackRadians();
    (void)client.dGetSysTime();
    (void)client.fGetDiffAge();
    (void)client.fGetPdop();
    (void)client.iGetNumSats();
    (void)client.lGetSatMap();
    (void)client.iGetFixMode();
    (void)client.iGetDgpsMode();
    (void)client.iGetGpsType();
    (void)client.dGetCastleHeadOffset();
    (void)client.iGetRtkSetupClock();
    (void)client.iGetRtkCommand();
    (void)client.bReferenceRtkAvailable();
    _PAPI_GUIDANCE_INFO guidance;
    client.GetGuidanceInfo(&guidance);
    client.GetJobPath(b.path);
    if (std::strlen(b.path) > 127)
        std::abort();

    for (int code = -1; code <= 25; ++code) {
        client.GetStatusString(b.text, static_cast<_STATUS_MESSAGE_CODE>(code));
        if (std::strlen(b.text) >= kPapiStatusTextBytes)
            std::abort();
    }
    client.GetStatusString(b.text, PAPI_STATUS_NONE);
    int16_t previous = 0;
    for (int step = 0; step <= kPapiStatusEntries; ++step) {
        _STATUS_MESSAGE_CODE code = PAPI_STATUS_NONE;
        client.GetNextStatusString(b.text, &code);
        if (std::strlen(b.text) >= kPapiStatusTextBytes || (code != 0 && (code <= previous || code > 23)))
            std::abort();
        if (code == 0)
            break;
        previous = code;
    }
    CheckGuards(b);
    return 0;
}
