#pragma once
// The arrow and delete keys of the on-screen keypads carry small glyphs. They are pictures of
// resources/pictures, drawn as black on white 30 pixels high (the size of the glyphs a symbol
// font gives those keys), so every cockpit shows the same shapes with no symbol font installed.
// A keypad colours each one for its button: the ink where the picture is black, the button's
// face where it is white, blended along the edges.
#include "platform/ui/CBitmap.h"

namespace KeyGlyph {

inline constexpr const char* kLeft = "GLYPHLEFT";
inline constexpr const char* kRight = "GLYPHRIGHT";
inline constexpr const char* kUp = "GLYPHUP";
inline constexpr const char* kDown = "GLYPHDOWN";
inline constexpr const char* kDelete = "GLYPHDEL";

// Loads the glyph into picture in those colours; false when the picture is missing.
bool Load(CBitmap& picture, const char* name, COLORREF ink, COLORREF face);

}  // namespace KeyGlyph
