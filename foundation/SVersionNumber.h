#pragma once
// A dotted version a.b.c.d: the product version in the window title (trailing zero parts
// trimmed) and the full four parts in the flight log.
#include <string>

class SVersionNumber {
public:
    SVersionNumber() = default;
    SVersionNumber(int a, int b, int c, int d) : m_parts{a, b, c, d} {}
    virtual ~SVersionNumber() = default;

    // parts above 0: that many parts; 0 or below: all four less the trailing zero parts, at
    // least one. One or two parts are written "a.b", three "a.b.c", four "a.b.c.d": 2.0.0.0
    // is "2.0", 2.1.3.0 "2.1.3", 2.1.0.5 "2.1.0.5".
    std::string Format(int parts = 0) const;

    bool operator==(const SVersionNumber& other) const = default;

    int m_parts[4] = {0, 0, 0, 0};
};
