/*
 * Drives the Iridium modem over a serial port with two threads. The reader splits incoming bytes
 * into lines and hands each line to the bundle's current step. The writer turns queued messages
 * into a bundle, sends each step's command and waits on that step's event with its timeout; once
 * the modem has reported both the send and the clear, it pops what was sent. The bundle and its
 * step are shared under the modem lock, the status bits are atomic, and the stop event ends both
 * threads. OpenPort comes before StartThreads, and Close joins the threads before it frees the
 * bundle and closes the port.
 */
#include "telemetry/CIridiumModem.h"

#include "platform/kernel/Format.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/WinError.h"
#include "telemetry/CIrMsgStateSndLength.h"
#include "telemetry/SbdBundle.h"

CIridiumModem::CIridiumModem() = default;

CIridiumModem::~CIridiumModem()
{
    Close();
}

bool CIridiumModem::OpenPort(int port)
{
    if (!m_port.Open(plat::Format("\\\\.\\COM%d", port)))
        return false;
    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = 10;
    timeouts.ReadTotalTimeoutMultiplier = 10;
    timeouts.ReadTotalTimeoutConstant = 50;
    timeouts.WriteTotalTimeoutMultiplier = 10;
    timeouts.WriteTotalTimeoutConstant = 10;
    m_port.SetCommTimeouts(timeouts);
    DCB dcb;
    if (!m_port.GetCommState(dcb)) {
        m_port.Close();
        return false;
    }
    dcb.ByteSize = 8;
    dcb.BaudRate = 19200;
    dcb.fParity = true;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    if (!m_port.SetCommState(dcb)) {
        // A port left open after a failed set-up would be held for nothing.
        m_port.Close();
        return false;
    }
    m_portOpen = true;
    return true;
}

void CIridiumModem::Close()
{
    {
        // Under the thread lock, so a StartThreads from another thread cannot reset the stop
        // between its setting and the joins.
        std::lock_guard lock(m_threadLock);
        m_stop.SetEvent();
        if (m_reader.joinable())
            m_reader.join();
        if (m_writer.joinable())
            m_writer.join();
    }
    FreeBundle();
    m_queue.Clear();
    if (m_portOpen) {
        m_port.Close();
        m_portOpen = false;
    }
}

bool CIridiumModem::StartThreads()
{
    std::lock_guard lock(m_threadLock);
    // Cleared first, so a stop left over from an earlier Close does not end the new threads at
    // once.
    for (CEvent* event : {&m_stop, &m_writeDone, &m_abortWrite})
        event->ResetEvent();
    // A thread that ended on its own (the reader after a port error) is replaced.
    if (!m_readerRunning) {
        if (m_reader.joinable())
            m_reader.join();
        m_readerRunning = true;
        m_reader = std::thread([this] { ReaderThread(); });
    }
    if (!m_writerRunning) {
        if (m_writer.joinable())
            m_writer.join();
        m_writerRunning = true;
        m_writer = std::thread([this] { WriterThread(); });
    }
    // True once both thread objects exist, whether they were started now or are still running.
    return m_reader.joinable() && m_writer.joinable();
}

bool CIridiumModem::Enqueue(std::vector<uint8_t>& message)
{
    // Empty messages and messages over the bundle limit are refused before queueing.
    if (message.empty() || message.size() > SbdBundle::kMaxBytes)
        return false;
    return m_queue.Push(message);
}

void CIridiumModem::FeedByte(uint8_t c)
{
    // Bytes outside 32..127, other than CR and LF, are dropped, and m_lineIndex is the index of
    // the last stored character. For "OK\r\n", O starts a line at 0 and K goes to 1. CR then ends
    // the line at 2 and hands "OK" on, and LF outside a line only resets the index.
    const bool endOfLine = c == '\r' || c == '\n';
    const bool printable = c >= 32 && c <= 127;
    if (m_inLine) {
        if (endOfLine) {
            m_line[m_lineIndex + 1] = '\0';
            m_inLine = false;
            OnLine(m_line);
        } else if (printable) {
            if (++m_lineIndex == kMaxLine) {
                // Overrun: the line so far and this byte go; what follows starts a new line.
                m_lineIndex = 0;
                m_inLine = false;
            } else {
                m_line[m_lineIndex] = static_cast<char>(c);
            }
        }
        return;
    }
    if (endOfLine) {
        m_lineIndex = 0;
    } else if (printable) {
        m_lineIndex = 0;
        m_line[0] = static_cast<char>(c);
        m_inLine = true;
    }
}

void CIridiumModem::ApplyResult(uint16_t result)
{
    // A completed code sets its bits. Otherwise, XOR with 0x7FFF makes a mask that clears the
    // code's bits and bit 15: code 8 gives 0x7FF7.
    if (result & kStatusCompleted)
        m_statusBits.fetch_or(result);
    else
        m_statusBits.fetch_and(static_cast<uint16_t>(result ^ 0x7FFF));
}

void CIridiumModem::OnLine(const char* line)
{
    // Without a bundle or a step, the line only sets the completion bit.
    uint16_t result = kStatusCompleted;
    {
        std::lock_guard lock(m_modemLock);
        if (m_bundle && m_bundle->state)
            result = m_bundle->state->OnResponse(*m_bundle, line);
    }
    ApplyResult(result);
}

void CIridiumModem::BuildBundle()
{
    // Filled outside the modem lock and then swapped in, so the reader is held up only for the
    // swap.
    auto bundle = std::make_unique<SbdBundle>(m_timings.answers);
    bundle->Fill(m_queue);
    std::lock_guard lock(m_modemLock);
    m_bundle = std::move(bundle);
}

void CIridiumModem::ResetState()
{
    std::lock_guard lock(m_modemLock);
    // Returns to the length step with the same bundle, after a timeout or an unsent report.
    if (m_bundle)
        m_bundle->state = std::make_unique<CIrMsgStateSndLength>(m_bundle->timeouts);
}

void CIridiumModem::FreeBundle()
{
    std::lock_guard lock(m_modemLock);
    m_bundle.reset();
}

bool CIridiumModem::WriteBytes(const std::vector<uint8_t>& buffer)
{
    m_writeDone.ResetEvent();
    plat::SerialOverlapped operation([this] { m_writeDone.SetEvent(); });
    bool written = false;
    uint32_t count = 0;
    if (m_port.WriteFile(buffer.data(), static_cast<uint32_t>(buffer.size()), operation)) {
        written = true;
    } else if (GetLastError() == ERROR_IO_PENDING) {
        // The stop ends a hanging write too, so Close never waits on the line.
        HANDLE waits[] = {m_abortWrite, m_stop, m_writeDone};
        const uint32_t woken = WaitForMultipleObjects(3, waits, false, INFINITE);
        // Index 2 is the write's completion; an abort or a stop cancels the I/O instead.
        if (woken == WAIT_OBJECT_0 + 2) {
            written = m_port.GetOverlappedResult(operation, count, true);
        } else {
            m_port.CancelIo();
            m_abortWrite.ResetEvent();
        }
        // The operation record must outlive the write it describes.
        if (operation.IsPending())
            m_port.GetOverlappedResult(operation, count, true);
    }
    return written;
}

void CIridiumModem::ReaderThread()
{
    CEvent readDone(false, true);
    plat::SerialOverlapped operation([&readDone] { readDone.SetEvent(); });
    for (;;) {
        readDone.ResetEvent();
        uint32_t got = 0;
        if (m_port.ReadFile(m_readBuffer, kReadSize, operation)) {
            if (!m_port.GetOverlappedResult(operation, got, true))
                break;
        } else if (GetLastError() == ERROR_IO_PENDING) {
            HANDLE waits[] = {m_stop, readDone};
            const uint32_t woken = WaitForMultipleObjects(2, waits, false, INFINITE);
            // Woken by the stop or a failed wait: the read is cancelled, and its completion is
            // awaited before the thread ends.
            if (woken != WAIT_OBJECT_0 + 1) {
                m_port.CancelIo();
                m_port.GetOverlappedResult(operation, got, true);
                break;
            }
            if (!m_port.GetOverlappedResult(operation, got, true))
                break;
        } else {
            break;
        }
        // Each byte goes through the line splitter, which may run a step's OnResponse on this
        // thread.
        for (uint32_t i = 0; i < got; ++i)
            FeedByte(m_readBuffer[i]);
    }
    // Marks the reader as ended, so StartThreads starts a new one.
    m_readerRunning = false;
}

void CIridiumModem::WriterThread()
{
    bool busy = false;
    bool run = true;
    while (run && WaitForSingleObject(m_stop, 0) != WAIT_OBJECT_0) {
        if (!busy) {
            if (m_queue.IsEmpty()) {
                WaitForSingleObject(m_stop, m_timings.idlePollMs);
            } else {
                BuildBundle();
                busy = true;
            }
            continue;
        }

        // Holding this reference keeps the event alive if the reader replaces the step during the
        // wait.
        std::shared_ptr<CEvent> answered;
        uint32_t timeout = 0;
        uint16_t code = 0;
        std::vector<uint8_t> command;
        {
            std::lock_guard lock(m_modemLock);
            CIrMsgState& state = *m_bundle->state;
            answered = state.GetEvent();
            timeout = state.GetTimeout();
            // Armed before the command goes out: an event left set by an earlier answer ("1"
            // to the clear command) would otherwise send the command again without waiting.
            answered->ResetEvent();
            code = state.BuildCommand(*m_bundle, command);
        }
        WriteBytes(command);

        HANDLE waits[] = {m_stop, *answered};
        const uint32_t woken = WaitForMultipleObjects(2, waits, false, timeout);
        if (woken == WAIT_OBJECT_0) {
            m_abortWrite.SetEvent();
            busy = false;
            run = false;
        }
        if (woken == WAIT_OBJECT_0 || woken == WAIT_OBJECT_0 + 1) {
            std::lock_guard lock(m_modemLock);
            // The transfer ends only once the modem has answered AT+SBDI and confirmed the clear;
            // earlier answers only move on to the next command.
            if (m_bundle->sbdiSeen && m_bundle->cleared) {
                busy = false;
                if (m_bundle->sent) {
                    // The bundle's messages leave the queue only here, after the modem has
                    // reported them sent.
                    for (int i = 0; i < m_bundle->messageCount; ++i)
                        m_queue.Pop();
                    FreeBundle();
                } else {
                    ResetState();
                }
            }
        } else if (woken == WAIT_TIMEOUT) {
            // The timed-out step's code, lacking the completion bit, clears its status bits.
            ApplyResult(code);
            ResetState();
            // Not busy, so the next pass builds a new bundle from the queue when the queue holds
            // messages.
            busy = false;
        }
    }
    m_writerRunning = false;
}
