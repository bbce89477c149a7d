#pragma once
// The framework's invalid-argument exception: what its containers throw for an index outside
// them, before touching any memory. Catch it by reference; what() names the operation.
#include <stdexcept>
#include <string>

class CInvalidArgException : public std::invalid_argument {
public:
    explicit CInvalidArgException(const std::string& what = "invalid argument") : std::invalid_argument(what) {}
};

[[noreturn]] inline void AfxThrowInvalidArgException(const std::string& what = "invalid argument")
{
    throw CInvalidArgException(what);
}
