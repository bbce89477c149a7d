#pragma once
// Inside the window layer: the framework objects that belong to GDI handles and device
// contexts (FromHandle), kept with the handle's own record by the drawing backend.
#include "platform/ui/WinGdi.h"

class CDC;
class CGdiObject;

namespace plat {

CGdiObject* GdiObjectFor(HGDIOBJ h);  // the attached object or the handle's stand-in; null when dead
void SetGdiAttached(HGDIOBJ h, CGdiObject* object);
uint32_t GdiObjectType(HGDIOBJ h);  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION; 0 when dead
constexpr uint32_t OBJ_REGION = 8;

CDC* DcObjectFor(HDC h);
void SetDcAttached(HDC h, CDC* object);

}  // namespace plat
