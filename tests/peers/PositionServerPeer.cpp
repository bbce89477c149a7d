/*
 * Runs the position-server helper program as a child process, with pipes on its standard input and
 * output, and drives it one line at a time: each command is a line, and its answer is the next
 * line the program prints. The constructor builds arguments from Options and puts the test's
 * drive-C root in the child's environment. It then spawns the program, waits for its first line,
 * "ready", and only then opens and maps the shared memory in the test. The typed helpers format a
 * command, send it through Command and check the answer, throwing std::runtime_error on any
 * unexpected text. The destructor unmaps the memory, asks the program to quit, waits about 30
 * seconds and kills it if it is still running.
 */
#include "tests/peers/PositionServerPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/kernel/FileMapping.h"
#include "platform/kernel/WinPath.h"

extern char** environ;

namespace peers {

namespace {

// Generous: a loaded machine running sanitised builds may be slow to start a program.
constexpr int kAnswerLimitMs = 30000;

// With 17 significant digits a double reads back as exactly the same value, so the program
// receives the record bit for bit; float fields widen to double and round-trip too.
std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Space-separated, in the order latitude, longitude, altitude, track, speed, UTC time, week,
// position time.
std::string Fields(const PapiPositionRecord& p)
{
    return Number(p.dLat) + " " + Number(p.dLon) + " " + Number(p.dAlt) + " " + Number(p.fTrack) + " " +
           Number(p.fSpeed) + " " + Number(p.dUtcTime) + " " + std::to_string(p.wWeek) + " " + Number(p.dPosTime);
}

}  // namespace

// For k = 3 this gives lat 0.003, lon -0.006, alt 103, track 3, speed 3, UTC 3000, week 2003 and
// position time 30. Track wraps at 360 and speed at 50, but latitude differs for every k.
PapiPositionRecord PositionNumbered(int k)
{
    PapiPositionRecord p{};
    p.dLat = 0.001 * k;
    p.dLon = -0.002 * k;
    p.dAlt = 100.0 + k;
    p.fTrack = static_cast<float>(k % 360);
    p.fSpeed = static_cast<float>(k % 50);
    p.dUtcTime = 1000.0 * k;
    p.wWeek = static_cast<uint16_t>(2000 + k);
    p.dPosTime = 10.0 * k;
    return p;
}

PositionServerPeer::PositionServerPeer(const Options& options)
{
    int in[2], out[2];
    // All four ends are close-on-exec. dup2 clears that flag on the copies at 0 and 1, so the
    // child keeps only its stdin and stdout, and no other process the test starts inherits these
    // pipes.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("position server peer: no pipes");
    // Each object the options turn off adds a --no- flag; version, type and mapping size are
    // always passed.
    std::vector<std::string> args = {VELMORA_POSITION_SERVER_PEER};
    if (!options.mapping)
        args.push_back("--no-mapping");
    if (!options.mutex)
        args.push_back("--no-mutex");
    if (!options.event)
        args.push_back("--no-event");
    args.insert(args.end(), {"--version", std::to_string(options.version), "--type", std::to_string(options.gpsType),
                             "--size", std::to_string(options.size)});
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay alive and unchanged until
    // posix_spawn has run.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The test's drive C: scopes the names, so the peer gets the same one.
    std::vector<std::string> env = {"VELMORA_DRIVE_C=" + plat::DriveRoot('C')};
    // Copies the rest of the environment but drops any inherited VELMORA_DRIVE_C (16 is the length
    // of that prefix with its '='), so the test's own value is the only one.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VELMORA_DRIVE_C=", 16) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // posix_spawn does no path search, so argv[0] must be a path to the program itself.
    const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends at once; if it kept the write end of out, reading from
    // m_fromPeer would never see end of file after the child exits.
    close(in[0]);
    close(out[1]);
    m_toPeer = in[1];
    m_fromPeer = out[0];
    // The constructor throws here, so the destructor will not run; both remaining descriptors are
    // closed here instead.
    if (rc != 0) {
        m_pid = -1;
        close(m_toPeer);
        close(m_fromPeer);
        throw std::runtime_error("position server peer: cannot start " + args[0]);
    }
    // An empty line sends nothing and only reads, so the startup line is read as if it were an
    // answer. Kill reaps the child before the throw.
    if (Command("") != "ready") {  // its first line, without a command
        Kill();
        throw std::runtime_error("position server peer: did not start");
    }
    if (options.mapping) {
        m_mapping = OpenFileMapping(FILE_MAP_ALL_ACCESS, false, kPapiMemoryName);
        // The view is mapped only when the mapping holds the whole structure. A smaller size
        // leaves Memory() null, so the test never reads past a short mapping.
        if (m_mapping && options.size >= sizeof(PapiSharedMemory))
            m_memory = static_cast<PapiSharedMemory*>(MapViewOfFile(m_mapping));
    }
}

PositionServerPeer::~PositionServerPeer()
{
    if (m_memory)
        UnmapViewOfFile(m_memory);
    if (m_mapping)
        CloseHandle(m_mapping);
    // Writing "quit" and then closing the write end also gives the program end of input. The loop
    // polls 3000 times at 10 ms, about 30 seconds; once the child is reaped m_pid is -1 and Kill
    // does nothing.
    if (m_pid > 0) {
        (void)!write(m_toPeer, "quit\n", 5);
        close(m_toPeer);
        int status = 0;
        // A peer that does not end on its own is ended.
        for (int i = 0; i < 3000; ++i) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            usleep(10000);
        }
        Kill();
    } else {
        close(m_toPeer);
    }
    close(m_fromPeer);
}

void PositionServerPeer::Kill()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

// Input is buffered in m_pending because one read may bring several lines or part of one; whatever
// follows the first newline stays there for the next call. The 30-second deadline covers the whole
// answer, not each read.
std::string PositionServerPeer::Command(const std::string& line)
{
    if (!line.empty()) {
        const std::string text = line + "\n";
        if (write(m_toPeer, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("position server peer: gone");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerLimitMs);
    for (;;) {
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string answer = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return answer;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{m_fromPeer, POLLIN, 0};
        // poll returns 0 on timeout and -1 on error; either way the command is reported as
        // unanswered.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            throw std::runtime_error("position server peer: no answer to '" + line + "'");
        char buffer[256];
        const ssize_t n = read(m_fromPeer, buffer, sizeof buffer);
        // A read of 0 means the program closed its output, which usually means it has exited.
        if (n <= 0)
            throw std::runtime_error("position server peer: ended before answering '" + line + "'");
        m_pending.append(buffer, static_cast<size_t>(n));
    }
}

namespace {

// Only answers of the form "ok N" are accepted: "ok 7" gives 7. Any other answer is thrown with
// its text, and a non-numeric tail makes std::stol throw.
long NumberFrom(const std::string& answer)
{
    if (answer.compare(0, 3, "ok ") != 0)
        throw std::runtime_error("position server peer: " + answer);
    return std::stol(answer.substr(3));
}

// The answer must match exactly; HoldMutex passes "held" instead of "ok".
void ExpectOk(const std::string& answer, const char* expected = "ok")
{
    if (answer != expected)
        throw std::runtime_error("position server peer: " + answer);
}

}  // namespace

int PositionServerPeer::WritePosition(const PapiPositionRecord& position)
{
    // The number in the answer is the ring index the program wrote to.
    return static_cast<int>(NumberFrom(Command("pos " + Fields(position))));
}

int PositionServerPeer::PutPosition(int index, const PapiPositionRecord& position)
{
    return static_cast<int>(NumberFrom(Command("put " + std::to_string(index) + " " + Fields(position))));
}

void PositionServerPeer::SetLatestIndex(int32_t index)
{
    ExpectOk(Command("latest " + std::to_string(index)));
}

void PositionServerPeer::SetStatus(int16_t code, const std::string& text)
{
    ExpectOk(Command("status " + std::to_string(code) + " " + text));
}

void PositionServerPeer::SetStatusRaw(int slot, int16_t code, int16_t length, const std::string& text)
{
    // The length goes as given, apart from the text's real size.
    ExpectOk(Command("status-raw " + std::to_string(slot) + " " + std::to_string(code) + " " +
                     std::to_string(length) + " " + text));
}

void PositionServerPeer::ClearStatus(int16_t code)
{
    ExpectOk(Command("clear " + std::to_string(code)));
}

void PositionServerPeer::StartStream()
{
    ExpectOk(Command("stream"));
}

long PositionServerPeer::StopStream()
{
    // The number in the answer is how many positions the stream wrote.
    return NumberFrom(Command("stop"));
}

void PositionServerPeer::HoldMutex()
{
    ExpectOk(Command("hold"), "held");
}

void PositionServerPeer::ReleaseMutex()
{
    ExpectOk(Command("release"));
}

}  // namespace peers
