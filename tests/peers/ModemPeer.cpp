/*
 * Plays the modem side of a pseudo-terminal: one thread polls the master end, logs every byte and
 * feeds the bytes one at a time to a small state machine. Outside a binary transfer, bytes build a
 * command line ended by LF, with CR and NUL dropped, and OnCommand records and answers each line.
 * After "AT+SBDWB=n" the next n+2 bytes are taken as a message and its checksum instead. A good
 * message fills the outgoing buffer, which "AT+SBDI" reports sent and "AT+SBDD0" empties. Records
 * the tests read sit under the mutex and wake waiters through the condition variable, while the
 * line, the byte count and the outgoing buffer belong to the peer thread alone.
 */
#include "tests/peers/ModemPeer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace peers {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text's size, so a text shorter than the prefix compares unequal instead
    // of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

ModemPeer::ModemPeer() : ModemPeer(ModemPeerOptions{}) {}

ModemPeer::ModemPeer(ModemPeerOptions options) : m_options(std::move(options))
{
    // The thread starts in the body, after every member, m_pty and m_options included, has been
    // built.
    m_thread = std::thread([this] { Run(); });
}

ModemPeer::~ModemPeer()
{
    // Setting the flag ends Run within one 20 ms poll and cuts short a pending WriteAll, so join
    // returns even when the driver never reads.
    m_stop = true;
    m_thread.join();
}

std::vector<std::string> ModemPeer::Commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

ModemPeer::Bytes ModemPeer::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<ModemPeer::Bytes> ModemPeer::Bundles() const
{
    std::lock_guard lock(m_mutex);
    return m_bundles;
}

std::vector<ModemPeer::Bytes> ModemPeer::Transmitted() const
{
    std::lock_guard lock(m_mutex);
    return m_transmitted;
}

int ModemPeer::ChecksumErrors() const
{
    std::lock_guard lock(m_mutex);
    return m_checksumErrors;
}

bool ModemPeer::WaitForCommands(size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_commands.size() >= count; });
}

bool ModemPeer::WaitForTransmitted(size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_transmitted.size() >= count; });
}

void ModemPeer::SetSilentFor(std::vector<std::string> prefixes)
{
    std::lock_guard lock(m_mutex);
    m_options.silentFor = std::move(prefixes);
}

void ModemPeer::Run()
{
    uint8_t buffer[256];
    while (!m_stop) {
        pollfd in{m_pty.Master(), POLLIN, 0};
        // The 20 ms timeout lets the loop notice m_stop; a timeout, an error or a wake without
        // POLLIN just polls again.
        if (poll(&in, 1, 20) <= 0 || !(in.revents & POLLIN))
            continue;
        const ssize_t n = read(m_pty.Master(), buffer, sizeof buffer);
        if (n <= 0)
            continue;
        {
            std::lock_guard lock(m_mutex);
            m_received.insert(m_received.end(), buffer, buffer + n);
        }
        for (ssize_t i = 0; i < n; ++i)
            OnByte(buffer[i]);
    }
}

void ModemPeer::OnByte(uint8_t c)
{
    // While bytes are still wanted, every byte, CR and LF included, counts as message data.
    if (m_binaryWanted > 0) {
        m_binary.push_back(c);
        if (--m_binaryWanted > 0)
            return;
        // The last two bytes are the checksum: the sum of the message bytes, high byte first, with
        // carries past 16 bits dropped by the masks. For example, message 0x01 0xFF sums to 0x100,
        // so the checksum bytes must be 0x01 0x00.
        const size_t length = m_binary.size() - 2;
        uint32_t sum = 0;
        for (size_t i = 0; i < length; ++i)
            sum += m_binary[i];
        const bool good = m_binary[length] == ((sum >> 8) & 0xFF) && m_binary[length + 1] == (sum & 0xFF);
        {
            std::lock_guard lock(m_mutex);
            if (good)
                m_bundles.emplace_back(m_binary.begin(), m_binary.begin() + static_cast<long>(length));
            else
                ++m_checksumErrors;
            m_changed.notify_all();
        }
        // A bad message leaves the outgoing buffer as it was.
        if (good)
            m_outgoing.assign(m_binary.begin(), m_binary.begin() + static_cast<long>(length));
        m_binary.clear();
        Reply(good ? "0" : "2");
        return;
    }
    // Commands end in CR LF; the NUL after the clear command is no part of it.
    if (c == '\n') {
        // A lone CR LF is not a command.
        if (!m_line.empty())
            OnCommand(m_line);
        m_line.clear();
    } else if (c != '\r' && c != '\0') {
        m_line.push_back(static_cast<char>(c));
    }
}

void ModemPeer::OnCommand(const std::string& line)
{
    bool silent = false;
    bool echo = false;
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(line);
        m_changed.notify_all();
        // A silent command is still recorded and, with echo on, still echoed; only the answer is
        // withheld.
        for (const std::string& prefix : m_options.silentFor)
            silent = silent || StartsWith(line, prefix);
        echo = m_options.echo;
    }
    if (echo)
        Reply(line);
    if (silent)
        return;

    if (StartsWith(line, "AT+SBDWB=")) {
        // atoi reads the digits after the 9-character prefix, so "AT+SBDWB=5" awaits 7 bytes; a
        // non-number gives 0, and then only the 2 checksum bytes are awaited.
        m_binaryWanted = static_cast<size_t>(std::atoi(line.c_str() + 9)) + 2;
        bool split = false;
        {
            std::lock_guard lock(m_mutex);
            split = m_options.splitReady;
        }
        if (split) {
            WriteAll("REA");
            // Long enough for the driver's read to end between the two pieces.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            WriteAll("DY\r\n");
        } else {
            Reply("READY");
        }
    } else if (line == "AT+SBDI") {
        int status = 1;
        bool noBlanks = false;
        {
            std::lock_guard lock(m_mutex);
            if (!m_options.sbdiStatuses.empty()) {
                status = m_options.sbdiStatuses.front();
                m_options.sbdiStatuses.pop_front();
            }
            noBlanks = m_options.sbdiWithoutBlanks;
            // Only status 1 records a transmission, and it records whatever m_outgoing holds,
            // which is empty if no good message came or the buffer was cleared.
            if (status == 1)
                m_transmitted.push_back(m_outgoing);
            m_changed.notify_all();
        }
        const std::string text = std::to_string(status) + (noBlanks ? ",5,0,0,0,0" : ", 5, 0, 0, 0, 0");
        Reply(noBlanks ? "+SBDI:" + text : "+SBDI: " + text);
    } else if (line == "AT+SBDD0") {
        std::string answer = "0";
        {
            std::lock_guard lock(m_mutex);
            if (!m_options.clearAnswers.empty()) {
                answer = m_options.clearAnswers.front();
                m_options.clearAnswers.pop_front();
            }
        }
        // Only the answer "0" empties the buffer; a scripted failure answer keeps the message for
        // the next "AT+SBDI".
        if (answer == "0")
            m_outgoing.clear();
        Reply(answer);
    } else {
        Reply("ERROR");
    }
}

void ModemPeer::Reply(const std::string& text)
{
    WriteAll(text + "\r\n");
}

void ModemPeer::WriteAll(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size() && !m_stop) {
        const ssize_t n = write(m_pty.Master(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{m_pty.Master(), POLLOUT, 0};
            poll(&out, 1, 20);
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

}  // namespace peers
