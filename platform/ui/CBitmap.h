#pragma once
// The framework's bitmap: a picture of resources/pictures, or pixels to draw into through a
// memory device context (usable on any thread).
#include "platform/ui/CGdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
public:
    static CBitmap* FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
    bool LoadBitmap(const char* name) { return Attach(::LoadBitmap(name)); }
    bool LoadBitmap(unsigned id) { return Attach(::LoadBitmap(id)); }
    bool CreateCompatibleBitmap(CDC* dc, int width, int height);
    bool CreateBitmap(int width, int height) { return Attach(::CreateBitmap(width, height)); }
    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
    operator HBITMAP() const { return m_hObject; }
};
