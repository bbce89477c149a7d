#pragma once
// The framework's drawing object: owns one GDI object handle (pen, brush, font, bitmap, region)
// and deletes it with itself. Objects may be made and used on any thread.
#include "platform/ui/WinGdi.h"

class CGdiObject;

namespace plat {
// Makes a stand-in object of the right class for a handle without an attached object.
CGdiObject* MakeGdiStandIn(HGDIOBJ h, uint32_t objectType);
}  // namespace plat

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;

    // The object attached to h, or a stand-in that belongs to the handle (valid while it lives).
    static CGdiObject* FromHandle(HGDIOBJ h);
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    bool Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    bool DeleteObject();
    int GetObject(int size, void* out) const { return ::GetObject(m_hObject, size, out); }
    bool CreateStockObject(int index);

private:
    friend CGdiObject* plat::MakeGdiStandIn(HGDIOBJ, uint32_t);
    bool m_standIn = false;
};
