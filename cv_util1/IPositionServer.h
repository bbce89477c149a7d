#pragma once
// The position server's command interface, after the base methods of every server object:
// the eight calls its clients make, in their order. Texts travel as BSTRs; a method that takes
// a BSTR by reference may free it and put its reply in its place. (The server's scripting
// methods, which no client here calls, are not declared.)
#include <cstdint>

#include "platform/kernel/ObjBase.h"
#include "platform/kernel/OleAuto.h"

class IPositionServer : public IUnknown {
public:
    // A command text in, the reply out; S_OK when answered.
    virtual HRESULT SendCommand(BSTR* text) = 0;
    // 0 ready; 2 tolerated while the receiver type is 15; any other value an error code.
    virtual HRESULT GetStatus(int16_t* status) = 0;
    // "dummy" and seven blanks in; out a semaphore name ended by "*", or "ERROR".
    virtual HRESULT RequestSemaphore(BSTR* request) = 0;
    virtual HRESULT FreeSemaphore(BSTR name) = 0;
    virtual HRESULT ReInitialize() = 0;
    virtual HRESULT CloseSerialPort() = 0;
    // Data passed through to the receiver as it stands.
    virtual HRESULT PassThrough(BSTR data, int16_t length) = 0;
    // The receiver's latest response text.
    virtual HRESULT GetResponse(BSTR* response) = 0;

protected:
    ~IPositionServer() = default;
};

inline constexpr CLSID CLSID_PositionServer = {0x72D85240, 0x0D71, 0x11D1,
                                               {0xB1, 0xD1, 0x00, 0x00, 0xC0, 0x18, 0x4C, 0xD8}};
inline constexpr IID IID_IPositionServer = {0x72D8524F, 0x0D71, 0x11D1,
                                            {0xB1, 0xD1, 0x00, 0x00, 0xC0, 0x18, 0x4C, 0xD8}};
