/*
 * Builds a zero-filled 8-bit buffer sized from the text's UTF-16 length and copies the code page
 * 1252 form of the text into it.
 */
#include "ui/NewAnsiString.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/CodePage.h"

std::unique_ptr<char[]> NewAnsiString(std::string text)
{
    const size_t size = 2 * plat::Utf8ToUtf16(text).size() + 2;
    auto buffer = std::make_unique<char[]>(size);  // zero-filled
    const std::string bytes = plat::Utf8ToCp1252(text);
    // At most size - 1 bytes are copied, so the last byte stays zero. For "abc", size is 8 and
    // three bytes are copied.
    std::memcpy(buffer.get(), bytes.data(), std::min(bytes.size(), size - 1));
    return buffer;
}
