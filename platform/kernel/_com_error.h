#pragma once
// The exception a component-object call raises when it fails: it carries the failing result
// code, for the caller that catches it.
#include <string>

#include "platform/kernel/ObjBase.h"

class _com_error {
public:
    explicit _com_error(HRESULT hr) : m_hr(hr) {}

    HRESULT Error() const { return m_hr; }
    // The code's name and number, as a maintainer reads it in a trace.
    std::string ErrorMessage() const;

private:
    HRESULT m_hr;
};

// Raises _com_error for hr.
[[noreturn]] void _com_issue_error(HRESULT hr);
