#pragma once
// Building patterns: a pattern of a given type, a copy of one, and (from a job or marks file)
// one read from its ".PAT" block.
#include <atomic>
#include <memory>

#include "guidance/SPattern.h"

class HFile;

// Result of the last factory or block-reader call: 0, or 3603 when no pattern could be built.
extern std::atomic<int> LastPatternError;

// The pattern kind of a type; null with 3603 for types that have no kind (6 to 10, 14, others).
std::unique_ptr<SPattern> CreatePattern(int type);
// A pattern of the same type holding a copy of the other; null for null.
std::unique_ptr<SPattern> ClonePattern(const SPattern* pattern);
// The pattern of the next ".PAT" block of a preloaded file (a job or marks file; the marks file
// heads it "PATTERN"). Null at the end of the file, and with 3603 when the next line heads no
// pattern block or its type has no kind; the pattern is marked as read from a file.
std::unique_ptr<SPattern> ReadPatternBlock(HFile& file);
