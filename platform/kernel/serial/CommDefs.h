#pragma once
// The serial-port records and constants of the Windows communications API, with their Windows
// names and values: the device control block, the time-outs, the queue status and the codes of
// purge, escape functions and line errors.
#include <cstdint>

constexpr uint32_t MAXDWORD = 0xFFFFFFFFu;

// Baud rates the program names.
constexpr uint32_t CBR_110 = 110;
constexpr uint32_t CBR_300 = 300;
constexpr uint32_t CBR_600 = 600;
constexpr uint32_t CBR_1200 = 1200;
constexpr uint32_t CBR_2400 = 2400;
constexpr uint32_t CBR_4800 = 4800;
constexpr uint32_t CBR_9600 = 9600;
constexpr uint32_t CBR_14400 = 14400;
constexpr uint32_t CBR_19200 = 19200;
constexpr uint32_t CBR_38400 = 38400;
constexpr uint32_t CBR_56000 = 56000;
constexpr uint32_t CBR_57600 = 57600;
constexpr uint32_t CBR_115200 = 115200;

// DCB::Parity
constexpr uint8_t NOPARITY = 0;
constexpr uint8_t ODDPARITY = 1;
constexpr uint8_t EVENPARITY = 2;
constexpr uint8_t MARKPARITY = 3;
constexpr uint8_t SPACEPARITY = 4;

// DCB::StopBits
constexpr uint8_t ONESTOPBIT = 0;
constexpr uint8_t ONE5STOPBITS = 1;  // applied as two on Linux
constexpr uint8_t TWOSTOPBITS = 2;

// DCB::fDtrControl
constexpr uint8_t DTR_CONTROL_DISABLE = 0;
constexpr uint8_t DTR_CONTROL_ENABLE = 1;
constexpr uint8_t DTR_CONTROL_HANDSHAKE = 2;  // held raised on Linux

// DCB::fRtsControl
constexpr uint8_t RTS_CONTROL_DISABLE = 0;
constexpr uint8_t RTS_CONTROL_ENABLE = 1;
constexpr uint8_t RTS_CONTROL_HANDSHAKE = 2;
constexpr uint8_t RTS_CONTROL_TOGGLE = 3;  // held low on Linux

// Purge flags.
constexpr uint32_t PURGE_TXABORT = 0x0001;
constexpr uint32_t PURGE_RXABORT = 0x0002;
constexpr uint32_t PURGE_TXCLEAR = 0x0004;
constexpr uint32_t PURGE_RXCLEAR = 0x0008;

// Escape functions.
constexpr uint32_t SETXOFF = 1;
constexpr uint32_t SETXON = 2;
constexpr uint32_t SETRTS = 3;
constexpr uint32_t CLRRTS = 4;
constexpr uint32_t SETDTR = 5;
constexpr uint32_t CLRDTR = 6;
constexpr uint32_t SETBREAK = 8;
constexpr uint32_t CLRBREAK = 9;

// Line errors reported by ClearCommError.
constexpr uint32_t CE_RXOVER = 0x0001;
constexpr uint32_t CE_OVERRUN = 0x0002;
constexpr uint32_t CE_RXPARITY = 0x0004;
constexpr uint32_t CE_FRAME = 0x0008;
constexpr uint32_t CE_BREAK = 0x0010;

// The device control block: the line settings of a port. Fields without a Linux counterpart
// (DSR flow and sensitivity, error character, null stripping, abort on error) are kept and
// reported back but change nothing on the line.
struct DCB {
    uint32_t BaudRate = CBR_9600;
    bool fBinary = true;
    bool fParity = false;
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    uint8_t fDtrControl = DTR_CONTROL_ENABLE;
    bool fDsrSensitivity = false;
    bool fTXContinueOnXoff = false;
    bool fOutX = false;
    bool fInX = false;
    bool fErrorChar = false;
    bool fNull = false;
    uint8_t fRtsControl = RTS_CONTROL_ENABLE;
    bool fAbortOnError = false;
    uint8_t ByteSize = 8;
    uint8_t Parity = NOPARITY;
    uint8_t StopBits = ONESTOPBIT;
};

// Read and write time-outs in milliseconds, with the Windows meaning: a read ends when the count
// is in, when the gap between two bytes passes ReadIntervalTimeout (0: unused), or when
// ReadTotalTimeoutMultiplier x count + ReadTotalTimeoutConstant has passed (both 0: unused).
// Interval MAXDWORD with both totals 0 returns at once with what is queued; interval and
// multiplier MAXDWORD with a constant waits up to the constant for the first byte only.
struct COMMTIMEOUTS {
    uint32_t ReadIntervalTimeout = 0;
    uint32_t ReadTotalTimeoutMultiplier = 0;
    uint32_t ReadTotalTimeoutConstant = 0;
    uint32_t WriteTotalTimeoutMultiplier = 0;
    uint32_t WriteTotalTimeoutConstant = 0;
};

// Queue sizes reported by ClearCommError.
struct COMSTAT {
    uint32_t cbInQue = 0;
    uint32_t cbOutQue = 0;
};
