#pragma once
// Marks the classes the utility library exports; the library is built with hidden visibility, so
// whatever does not carry this mark is not reachable from the program.
#define CV_UTIL1_API __attribute__((visibility("default")))
