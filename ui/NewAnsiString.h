#pragma once
// An 8-bit copy of a text for the serial, file and telemetry code: a new zero-filled buffer of
// 2 x length + 2 bytes (length in UTF-16 units, as the text's wide form counts them) holding
// the text in code page 1252. A character the code page lacks becomes '#' rather than costing
// the whole text. The caller owns the buffer.
#include <memory>
#include <string>

std::unique_ptr<char[]> NewAnsiString(std::string text);
