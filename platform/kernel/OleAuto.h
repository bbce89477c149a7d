#pragma once
// The component-object string: 16-bit characters with their length kept in front, so a
// string may hold zeros; the null string counts as empty. Whoever receives one from a call
// frees it with SysFreeString.
#include <cstdint>

using OLECHAR = char16_t;
using BSTR = OLECHAR*;

// A copy of a terminated text, or of `length` characters; null when memory runs out.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
void SysFreeString(BSTR text);
// Characters, not counting the terminator; 0 for the null string.
uint32_t SysStringLen(BSTR text);
