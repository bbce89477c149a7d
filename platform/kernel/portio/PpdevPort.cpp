/*
 * Opens a ppdev device read and write, claims the port for this process, and turns the errno of
 * either step into a text naming the likely cause. The object owns the descriptor from then on:
 * its destructor releases the claim and closes it, and the two register calls go straight to the
 * driver.
 */
#include "platform/kernel/portio/PpdevPort.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

std::string PpdevPort::DescribeError(const std::string& device, int error, bool claiming)
{
    const std::string head = "Parallel port " + device + ": ";
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return head + "no such device (is the parport_pc and ppdev driver loaded?)";
    case EACCES:
    case EPERM:
        return head + "not permitted (the program's user needs read and write access, usually the lp group)";
    case ENOTTY:
    case EINVAL:
        return head + "not a parallel port";
    case EBUSY:
        return head + "in use by another driver or program";
    default:
        // An errno outside the listed groups falls back to the system's text, prefixed by which of
        // the two steps failed.
        return head + (claiming ? "cannot claim the port: " : "cannot open: ") + std::strerror(error);
    }
}

std::unique_ptr<PpdevPort> PpdevPort::Open(const std::string& device, std::string& error)
{
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = DescribeError(device, errno, false);
        return nullptr;
    }
    if (::ioctl(fd, PPCLAIM) != 0) {
        error = DescribeError(device, errno, true);
        ::close(fd);
        return nullptr;
    }
    // Cleared on success, so the caller's text is empty exactly when a port is returned.
    error.clear();
    return std::unique_ptr<PpdevPort>(new PpdevPort(fd));
}

PpdevPort::~PpdevPort()
{
    ::ioctl(m_fd, PPRELEASE);
    ::close(m_fd);
}

void PpdevPort::WriteData(uint8_t value)
{
    // PPWDATA takes a pointer to an unsigned char, hence the local copy.
    unsigned char byte = value;
    ::ioctl(m_fd, PPWDATA, &byte);
}

uint8_t PpdevPort::ReadStatus()
{
    unsigned char status = 0;
    // A refused read reports 0, the same as every status line low.
    if (::ioctl(m_fd, PPRSTATUS, &status) != 0)
        return 0;
    return status;
}

}  // namespace plat
