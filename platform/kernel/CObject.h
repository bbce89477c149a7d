#pragma once
// The framework's root object with run-time class information: the class name and schema a
// serialisable class carries, creation by class (a class registered by IMPLEMENT_DYNCREATE or
// IMPLEMENT_SERIAL is also found by its name), and Serialize for archives.
#include <cstdint>
#include <memory>
#include <string>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    uint32_t m_wSchema;  // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class; nullptr for a class that cannot be created by class.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    // The creatable class registered under a name (case as written); nullptr when none is.
    static const CRuntimeClass* FromName(const std::string& className);
    // Called by IMPLEMENT_DYNCREATE and IMPLEMENT_SERIAL at static initialisation.
    static bool Register(const CRuntimeClass* runtimeClass);
};

class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& archive);

    bool IsKindOf(const CRuntimeClass* runtimeClass) const;
    bool IsSerializable() const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                       \
public:                                                   \
    static const CRuntimeClass class##class_name;         \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define VELMORA_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, create)                          \
    const CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class_name)), schema, \
                                                         create, RUNTIME_CLASS(base_name)};           \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_name) \
    VELMORA_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)                                      \
    CObject* class_name::CreateObject() { return new class_name; }                     \
    VELMORA_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, class_name::CreateObject) \
    static const bool g_registered##class_name = CRuntimeClass::Register(RUNTIME_CLASS(class_name));

#define IMPLEMENT_SERIAL(class_name, base_name, schema)                                \
    CObject* class_name::CreateObject() { return new class_name; }                     \
    VELMORA_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, class_name::CreateObject) \
    static const bool g_registered##class_name = CRuntimeClass::Register(RUNTIME_CLASS(class_name));
