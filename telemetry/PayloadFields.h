#pragma once
// How the report payloads and headers write their fields: integers least significant byte
// first, texts as 8-bit code page 1252 in fixed fields.
#include <cstddef>
#include <cstdint>
#include <string>

void PutUint16Le(uint8_t* out, uint16_t value);
void PutUint32Le(uint8_t* out, uint32_t value);

// The first `maxChars` characters of `text` (UTF-8) in code page 1252, the rest of the
// `fieldSize` bytes zero. The text is cut before it is converted, so a character the code page
// lacks still counts as one.
void PutTextField(uint8_t* field, size_t fieldSize, const std::string& text, size_t maxChars);
