// A stand-in position server: creates the server's named objects with its shared-memory
// layout, writes positions into the ring under the mutex and sets the new-position event at
// each, and keeps status messages. A test drives it a line at a time on stdin and reads one
// answer line per command on stdout:
//   velmora_position_server_peer [--no-mapping] [--no-mutex] [--no-event] [--version N]
//                                [--type N] [--size BYTES]
// prints "ready", then answers
//   pos LAT LON ALT TRACK SPEED UTC WEEK POSTIME   next ring entry, latest index, event: "ok INDEX"
//   put INDEX LAT LON ALT TRACK SPEED UTC WEEK POSTIME   the same at INDEX
//   latest N                 the latest index as given, in or out of the ring, no event
//   status CODE TEXT         a message in its code's slot or the first free one
//   status-raw SLOT CODE LENGTH TEXT   a slot exactly as given, length included
//   clear CODE               removes the message of that code
//   stream / stop            writes consistent positions without pause / stops: "ok COUNT"
//   hold / release           takes the mutex and keeps it / gives it back: "held", "ok"
//   quit
// The names are scoped by VELMORA_DRIVE_C, as the test's are.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "cv_util1/PapiSharedMemory.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/SharedMutex.h"
#include "platform/kernel/SharedSignal.h"

namespace {

class PositionServer {
public:
    bool Start(int argc, char** argv)
    {
        bool mapping = true, mutex = true, event = true;
        int32_t version = kPapiLayoutVersion, type = 0;
        size_t size = sizeof(PapiSharedMemory);
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            const bool hasValue = i + 1 < argc;
            if (arg == "--no-mapping")
                mapping = false;
            else if (arg == "--no-mutex")
                mutex = false;
            else if (arg == "--no-event")
                event = false;
            else if (arg == "--version" && hasValue)
                version = std::atoi(argv[++i]);
            else if (arg == "--type" && hasValue)
                type = std::atoi(argv[++i]);
            else if (arg == "--size" && hasValue)
                size = std::strtoul(argv[++i], nullptr, 10);
            else
                return false;
        }
        if (mapping) {
            m_mapping = CreateFileMapping(kPapiMemoryName, static_cast<uint32_t>(size));
            if (!m_mapping)
                return false;
            // A smaller mapping (a server of another layout) is still written where it fits.
            m_memory = static_cast<PapiSharedMemory*>(MapViewOfFile(m_mapping));
            m_size = size;
            if (Fits(offsetof(PapiSharedMemory, gpsType) + sizeof(int32_t))) {
                m_memory->layoutVersion = version;
                m_memory->gpsType = type;
            }
        }
        if (mutex && !(m_mutex = CreateMutex(false, kPapiMutexName)))
            return false;
        if (event && !(m_event = CreateEvent(false, false, kPapiNewPositionEventName)))
            return false;
        return true;
    }

    std::string Handle(const std::string& line)
    {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "pos" || command == "put") {
            int index = (Latest() + 1) % kPapiRingSize;
            if (command == "put")
                in >> index;
            PapiPositionRecord r{};
            in >> r.dLat >> r.dLon >> r.dAlt >> r.fTrack >> r.fSpeed >> r.dUtcTime >> r.wWeek >> r.dPosTime;
            if (!in || index < 0 || index >= kPapiRingSize || !Whole())
                return "error";
            Publish(index, r);
            return "ok " + std::to_string(index);
        }
        if (command == "latest") {
            int32_t index = 0;
            if (!(in >> index) || !Whole())
                return "error";
            m_memory->latestIndex = index;
            return "ok";
        }
        if (command == "status" || command == "status-raw") {
            int slot = -1, code = 0, length = -1;
            if (command == "status-raw")
                in >> slot;
            in >> code;
            if (command == "status-raw")
                in >> length;
            std::string text;
            std::getline(in >> std::ws, text);
            if (!in.eof() && !in)
                return "error";
            if (!Whole())
                return "error";
            if (slot < 0)
                slot = SlotFor(code);
            if (slot < 0 || slot >= kPapiStatusEntries)
                return "error";
            PapiStatusMessage& entry = m_memory->status[slot];
            std::memset(&entry, 0, sizeof entry);
            std::memcpy(entry.text, text.data(), std::min(text.size(), sizeof entry.text));
            entry.length = static_cast<int16_t>(command == "status-raw" ? length : static_cast<int>(text.size()));
            entry.code = static_cast<int16_t>(code);
            return "ok";
        }
        if (command == "clear") {
            int code = 0;
            if (!(in >> code) || !Whole())
                return "error";
            for (PapiStatusMessage& entry : m_memory->status)
                if (entry.code == code)
                    entry.code = 0;
            return "ok";
        }
        if (command == "stream") {
            if (m_streaming.exchange(true) || !Whole())
                return "error";
            m_stream = std::thread([this] { Stream(); });
            return "ok";
        }
        if (command == "stop") {
            if (!m_stream.joinable())
                return "error";
            m_streaming = false;
            m_stream.join();
            return "ok " + std::to_string(m_streamed.load());
        }
        if (command == "hold") {
            if (!m_mutex || WaitForSingleObject(m_mutex, INFINITE) == WAIT_FAILED)
                return "error";
            return "held";
        }
        if (command == "release")
            return m_mutex && ReleaseMutex(m_mutex) ? "ok" : "error";
        return "error";
    }

    void Stop()
    {
        if (m_stream.joinable()) {
            m_streaming = false;
            m_stream.join();
        }
        if (m_memory)
            UnmapViewOfFile(m_memory);
        for (HANDLE h : {m_event, m_mutex, m_mapping})
            if (h)
                CloseHandle(h);
    }

private:
    bool Fits(size_t bytes) const { return m_memory && m_size >= bytes; }
    bool Whole() const { return Fits(sizeof(PapiSharedMemory)); }
    int Latest() const { return Whole() ? m_memory->latestIndex : 0; }

    int SlotFor(int code) const
    {
        for (int i = 0; i < kPapiStatusEntries; ++i)
            if (m_memory->status[i].code == code)
                return i;
        for (int i = 0; i < kPapiStatusEntries; ++i)
            if (m_memory->status[i].code == 0)
                return i;
        return -1;
    }

    void Lock()
    {
        if (m_mutex)
            WaitForSingleObject(m_mutex, INFINITE);
    }
    void Unlock()
    {
        if (m_mutex)
            ReleaseMutex(m_mutex);
    }

    void Publish(int index, const PapiPositionRecord& r)
    {
        Lock();
        std::memcpy(&m_memory->ring[index], &r, sizeof r);
        m_memory->latestIndex = index;
        Unlock();
        if (m_event)
            SetEvent(m_event);
    }

    // Every field of entry k follows from k, and the fields are written one by one with a
    // yield between them, so a reader that copied without the lock would see a mix.
    void Stream()
    {
        for (long k = 1; m_streaming; ++k) {
            const int index = (Latest() + 1) % kPapiRingSize;
            Lock();
            volatile PapiPositionRecord& r = m_memory->ring[index];
            r.dLat = k * 1e-6;
            sched_yield();
            r.dLon = -k * 1e-6;
            r.dAlt = static_cast<double>(k);
            r.fTrack = static_cast<float>(k % 360);
            r.fSpeed = static_cast<float>(k % 100);
            r.dUtcTime = static_cast<double>(k);
            r.wWeek = static_cast<uint16_t>(k);
            r.dPosTime = static_cast<double>(k);
            m_memory->latestIndex = index;
            Unlock();
            if (m_event)
                SetEvent(m_event);
            m_streamed = k;
        }
    }

    HANDLE m_mapping = nullptr;
    HANDLE m_mutex = nullptr;
    HANDLE m_event = nullptr;
    PapiSharedMemory* m_memory = nullptr;
    size_t m_size = 0;
    std::atomic<bool> m_streaming{false};
    std::atomic<long> m_streamed{0};
    std::thread m_stream;
};

}  // namespace

int main(int argc, char** argv)
{
    PositionServer server;
    if (!server.Start(argc, argv)) {
        std::printf("failed\n");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        std::printf("%s\n", server.Handle(line).c_str());
        std::fflush(stdout);
    }
    server.Stop();
    return 0;
}
