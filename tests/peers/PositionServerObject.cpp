#include "tests/peers/PositionServerObject.h"

#include "platform/kernel/CodePage.h"
#include "platform/kernel/SharedSignal.h"

namespace peers {

namespace {

// Uses the BSTR's stored length rather than a terminator, so zero characters inside the text are
// kept in the UTF-8 result.
std::string Text(BSTR text)
{
    return plat::Utf16ToUtf8(std::u16string_view(text, SysStringLen(text)));
}

// Replaces an in-out string the way a server does: frees what came in.
void Replace(BSTR* text, const std::string& reply)
{
    // The caller's string is freed first and a new one is allocated for the reply, so the caller
    // owns only the returned string, as with a real in-out argument.
    SysFreeString(*text);
    const std::u16string wide = plat::Utf8ToUtf16(reply);
    *text = SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

// Hands out its one server, with a reference for each creation.
class Factory final : public IClassFactory {
public:
    // The factory holds a server reference for its whole life and drops it in its destructor, so
    // the server outlives any factory that can still hand it out.
    explicit Factory(PositionServerObject* server) : m_server(server) { m_server->AddRef(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_references; }
    uint32_t Release() override
    {
        const uint32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    // Creation is only the server's own QueryInterface, so an iid the server refuses (every iid
    // but IUnknown when hasInterface is false) fails with E_NOINTERFACE and adds no reference.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return m_server->QueryInterface(iid, object);
    }
    // Server locks are not counted; any argument succeeds.
    HRESULT LockServer(bool) override { return S_OK; }

private:
    ~Factory() { m_server->Release(); }
    PositionServerObject* m_server;
    std::atomic<uint32_t> m_references{1};
};

}  // namespace

PositionServerObject* PositionServerObject::Create()
{
    return new PositionServerObject;
}

PositionServerObject::~PositionServerObject()
{
    for (HANDLE h : m_semaphores)
        CloseHandle(h);
}

HRESULT PositionServerObject::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // With hasInterface false only IUnknown is given out, which models an object that lacks the
    // command interface.
    if (iid == IID_IUnknown || (hasInterface && iid == IID_IPositionServer)) {
        *object = static_cast<IPositionServer*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t PositionServerObject::AddRef()
{
    return ++m_references;
}

uint32_t PositionServerObject::Release()
{
    const uint32_t left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT PositionServerObject::SendCommand(BSTR* text)
{
    // The failure check comes before recording, so a call made while failWith fails leaves
    // commands unchanged.
    if (FAILED(failWith))
        return failWith;
    commands.push_back(Text(*text));
    // The command is recorded whatever commandResult is, but the caller's text is replaced only on
    // S_OK; on any other result it comes back as it was sent.
    if (commandResult == S_OK)
        Replace(text, commandReply);
    return commandResult;
}

HRESULT PositionServerObject::GetStatus(int16_t* out)
{
    if (FAILED(failWith))
        return failWith;
    *out = status;
    return S_OK;
}

HRESULT PositionServerObject::RequestSemaphore(BSTR* request)
{
    if (FAILED(failWith))
        return failWith;
    semaphoreRequests.push_back(Text(*request));
    // A reply of "ERROR" creates nothing. Otherwise the name is the text before the first '*', so
    // "PAPISEM01*" gives "PAPISEM01"; with no '*', find gives npos and the whole reply is the
    // name. A failed creation is simply not kept, and the reply replaces the request either way.
    if (makeSemaphore && semaphoreReply != "ERROR") {
        const std::string name = semaphoreReply.substr(0, semaphoreReply.find('*'));
        if (HANDLE h = CreateSemaphore(1, 1, name.c_str()))
            m_semaphores.push_back(h);
    }
    Replace(request, semaphoreReply);
    return S_OK;
}

HRESULT PositionServerObject::FreeSemaphore(BSTR name)
{
    if (FAILED(failWith))
        return failWith;
    freedSemaphores.push_back(Text(name));
    return S_OK;
}

HRESULT PositionServerObject::ReInitialize()
{
    if (FAILED(failWith))
        return failWith;
    ++reinitialisations;
    return S_OK;
}

HRESULT PositionServerObject::CloseSerialPort()
{
    if (FAILED(failWith))
        return failWith;
    ++portCloses;
    return S_OK;
}

HRESULT PositionServerObject::PassThrough(BSTR data, int16_t length)
{
    if (FAILED(failWith))
        return failWith;
    // Kept as raw UTF-16 with the length argument stored separately, so a test can compare the
    // declared length with the string's real length.
    passedThrough.emplace_back(data, SysStringLen(data));
    passedLengths.push_back(length);
    return S_OK;
}

HRESULT PositionServerObject::GetResponse(BSTR* out)
{
    if (FAILED(failWith))
        return failWith;
    // Each call allocates a fresh string that the caller owns; response itself is left unchanged.
    const std::u16string wide = plat::Utf8ToUtf16(response);
    *out = SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
    return S_OK;
}

PositionServerObject::Registration::Registration(PositionServerObject* server)
{
    // The factory starts with one reference, this constructor's, and has taken its own reference
    // on the server.
    auto* factory = new Factory(server);
    CoRegisterClassObject(CLSID_PositionServer, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
    factory->Release();  // the registration holds it now
}

PositionServerObject::Registration::~Registration()
{
    // Revoking drops the registration's hold on the factory; once clients release theirs, the
    // factory's destructor releases the server.
    CoRevokeClassObject(m_cookie);
}

}  // namespace peers
