#pragma once
// The framework's font. "Arial" is drawn with Liberation Sans and "Courier New" with Liberation
// Mono, which have the same metrics; a positive height is the cell height (GDI's rule), a
// negative one the character height.
#include <string>

#include "platform/ui/CGdiObject.h"

class CFont : public CGdiObject {
public:
    static CFont* FromHandle(HFONT h) { return static_cast<CFont*>(CGdiObject::FromHandle(h)); }
    bool CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirect(font)); }
    bool CreateFont(int height, int width, int escapement, int orientation, int weight, uint32_t italic,
                    uint32_t underline, uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision,
                    uint32_t clipPrecision, uint32_t quality, uint32_t pitchAndFamily, const char* faceName)
    {
        return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                   charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
    }
    // pointSize in tenths of a point, at the screen's 96 pixels per inch: "20-point" is 200.
    bool CreatePointFont(int pointSize, const char* faceName, class CDC* dc = nullptr);
    int GetLogFont(LOGFONT* font) const { return GetObject(sizeof(LOGFONT), font); }
    operator HFONT() const { return m_hObject; }
};
