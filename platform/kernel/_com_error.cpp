/*
 * Turns a result code into a text for a trace by looking it up in a small fixed table of known
 * codes, and raises the exception that carries a code.
 */
#include "platform/kernel/_com_error.h"

#include "platform/kernel/Format.h"

namespace {

struct KnownCode {
    HRESULT hr;
    const char* name;
};

constexpr KnownCode kKnownCodes[] = {
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_OUTOFMEMORY, "Not enough memory"},
    {E_INVALIDARG, "The parameter is incorrect"},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation"},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {CO_E_OBJNOTREG, "Object is not registered"},
};

}  // namespace

std::string _com_error::ErrorMessage() const
{
    // The first matching entry wins, and a code not in the table falls through to the generic
    // text; either way the number is printed as eight hex digits, read as unsigned so a failure
    // code's sign bit shows as a leading digit rather than a minus.
    for (const KnownCode& code : kKnownCodes)
        if (code.hr == m_hr)
            return plat::Format("%s (0x%08X)", code.name, static_cast<unsigned>(m_hr));
    return plat::Format("Unknown error 0x%08X", static_cast<unsigned>(m_hr));
}

void _com_issue_error(HRESULT hr)
{
    throw _com_error(hr);
}
