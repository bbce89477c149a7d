/*
 * Keeps an in-process table of class factories keyed by class id and context bits, guarded by one
 * mutex. CoRegisterClassObject stores the factory with the reference its QueryInterface returned.
 * CoCreateInstance calls the first matching factory outside the lock, and CoRevokeClassObject
 * removes an entry by cookie and releases that reference.
 */
#include "platform/kernel/ObjBase.h"

#include <mutex>
#include <vector>

namespace {

struct Registration {
    uint32_t cookie;
    CLSID clsid;
    uint32_t context;
    IClassFactory* factory;
};

std::mutex g_lock;
uint32_t g_nextCookie = 1;
std::vector<Registration>& Registrations()
{
    static auto* registrations = new std::vector<Registration>;
    return *registrations;
}

}  // namespace

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, uint32_t context, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        for (const Registration& r : Registrations())
            if (r.clsid == clsid && (r.context & context)) {
                factory = r.factory;
                // Referenced under the lock, so a concurrent revoke cannot free the factory while
                // CreateInstance runs.
                factory->AddRef();
                break;
            }
    }
    if (!factory)
        return REGDB_E_CLASSNOTREG;
    const HRESULT hr = factory->CreateInstance(outer, iid, object);
    factory->Release();
    if (FAILED(hr))
        *object = nullptr;
    return hr;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* unknown, uint32_t context, uint32_t, uint32_t* cookie)
{
    if (!unknown || !cookie)
        return E_INVALIDARG;
    void* factory = nullptr;
    // The reference this returns becomes the registration's own and is released by
    // CoRevokeClassObject.
    const HRESULT hr = unknown->QueryInterface(IID_IClassFactory, &factory);
    if (FAILED(hr) || !factory)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(g_lock);
    *cookie = g_nextCookie++;
    Registrations().push_back(Registration{*cookie, clsid, context, static_cast<IClassFactory*>(factory)});
    return S_OK;
}

HRESULT CoRevokeClassObject(uint32_t cookie)
{
    IClassFactory* factory = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto& all = Registrations();
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it->cookie == cookie) {
                factory = it->factory;
                all.erase(it);
                break;
            }
    }
    if (!factory)
        return CO_E_OBJNOTREG;
    // Released outside the lock, so a factory that frees itself does not run under g_lock.
    factory->Release();
    return S_OK;
}

HRESULT OleRun(IUnknown* object)
{
    return object ? S_OK : E_INVALIDARG;
}
