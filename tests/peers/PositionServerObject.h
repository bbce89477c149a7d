#pragma once
// The position server's command object, registered in the test's own process under the
// server's class id: the test sets its answers and reads what it was asked and how many
// references its clients hold.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "cv_util1/IPositionServer.h"
#include "platform/kernel/KernelObject.h"

namespace peers {

class PositionServerObject final : public IPositionServer {
public:
    // A new object holding one reference, the caller's.
    static PositionServerObject* Create();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT SendCommand(BSTR* text) override;
    HRESULT GetStatus(int16_t* status) override;
    HRESULT RequestSemaphore(BSTR* request) override;
    HRESULT FreeSemaphore(BSTR name) override;
    HRESULT ReInitialize() override;
    HRESULT CloseSerialPort() override;
    HRESULT PassThrough(BSTR data, int16_t length) override;
    HRESULT GetResponse(BSTR* response) override;

    uint32_t References() const { return m_references; }

    // Answers, set before the calls.
    bool hasInterface = true;        // false: the object lacks the command interface
    int16_t status = 0;              // what GetStatus reports
    HRESULT commandResult = S_OK;    // SendCommand's result (its reply only with S_OK)
    std::string commandReply;
    std::string response;            // GetResponse's text
    std::string semaphoreReply;      // RequestSemaphore's answer, e.g. "PAPISEM01*"
    bool makeSemaphore = true;       // creates the semaphore named before the "*"
    HRESULT failWith = S_OK;         // a failing result here fails every command call

    // What it was asked.
    std::vector<std::string> commands;
    std::vector<std::string> semaphoreRequests;
    std::vector<std::string> freedSemaphores;
    std::vector<std::u16string> passedThrough;
    std::vector<int16_t> passedLengths;
    int reinitialisations = 0;
    int portCloses = 0;

    // Registers a factory handing out this object under CLSID_PositionServer, for as long as
    // the registration lives.
    class Registration {
    public:
        explicit Registration(PositionServerObject* server);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        uint32_t m_cookie = 0;
    };

private:
    PositionServerObject() = default;
    ~PositionServerObject();

    std::atomic<uint32_t> m_references{1};
    std::vector<HANDLE> m_semaphores;
};

}  // namespace peers
