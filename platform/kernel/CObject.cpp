/*
 * Keeps the run-time class records and a name registry that maps a class name to its record.
 * IsKindOf follows the m_pBaseClass chain, and IsSerializable reads the schema. Lookups and
 * registrations take g_registryLock, because registration can run on any file's static
 * initialisation.
 */
#include "platform/kernel/CObject.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_registryLock;

// Built on first use: registration runs during static initialisation of other files.
std::map<std::string, const CRuntimeClass*>& Registry()
{
    // The map is never deleted, so it also stays valid while static objects are being destroyed.
    static auto* registry = new std::map<std::string, const CRuntimeClass*>;
    return *registry;
}

}  // namespace

// The root record has schema 0xFFFF (not serialisable), no create function and no base, so every
// base-chain walk stops here.
const CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The walk starts at the class itself, so a class counts as derived from itself; a null base
    // never matches.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const std::string& className)
{
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto found = Registry().find(className);
    return found == Registry().end() ? nullptr : found->second;
}

bool CRuntimeClass::Register(const CRuntimeClass* runtimeClass)
{
    std::lock_guard<std::mutex> lock(g_registryLock);
    // Registering a second class under the same name replaces the first, and the true result only
    // serves to initialise a static bool.
    Registry()[runtimeClass->m_lpszClassName] = runtimeClass;
    return true;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&)
{
}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

bool CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}
