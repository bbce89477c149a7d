#pragma once
// The port side of a peer's pseudo-terminal, read and written with plain system calls, so that
// the peers are checked on their own, without the program's serial port.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace peers {

class RawPort {
public:
    explicit RawPort(const std::string& path) : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~RawPort() { close(m_fd); }
    bool IsOpen() const { return m_fd >= 0; }

    // The line rate and stop bits, as the code under test sets its port.
    void SetSpeed(speed_t speed, bool twoStopBits = false)
    {
        termios t;
        ASSERT_EQ(tcgetattr(m_fd, &t), 0);
        cfsetospeed(&t, speed);
        cfsetispeed(&t, speed);
        t.c_cflag = twoStopBits ? (t.c_cflag | CSTOPB) : (t.c_cflag & ~tcflag_t(CSTOPB));
        ASSERT_EQ(tcsetattr(m_fd, TCSANOW, &t), 0);
    }

    void Write(std::string_view text) { ASSERT_EQ(write(m_fd, text.data(), text.size()), ssize_t(text.size())); }

    // Reads until done(bytes so far) holds or the limit passes.
    std::vector<uint8_t> ReadUntil(const std::function<bool(const std::vector<uint8_t>&)>& done,
                                   std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done(m_bytes) && std::chrono::steady_clock::now() < end) {
            pollfd p{m_fd, POLLIN, 0};
            poll(&p, 1, 20);
            uint8_t buffer[256];
            ssize_t n;
            while ((n = read(m_fd, buffer, sizeof buffer)) > 0)
                m_bytes.insert(m_bytes.end(), buffer, buffer + n);
        }
        return m_bytes;
    }
    bool Contains(std::string_view text, std::chrono::milliseconds limit)
    {
        // Byte for byte: a char above 127 is negative, the byte is not.
        auto same = [](uint8_t byte, char c) { return byte == static_cast<uint8_t>(c); };
        auto has = [&](const std::vector<uint8_t>& b) {
            return std::search(b.begin(), b.end(), text.begin(), text.end(), same) != b.end();
        };
        return has(ReadUntil(has, limit));
    }

    // One read as it comes: bytes, 0, or -1 with errno (EIO once the peer has gone).
    ssize_t ReadOnce(uint8_t* buffer, size_t size) { return read(m_fd, buffer, size); }

private:
    int m_fd;
    std::vector<uint8_t> m_bytes;
};

}  // namespace peers
