#pragma once
// The one printf-style formatter. Formats come from the program and from the message files,
// which are outside input: a specifier that is malformed, refers to a missing argument, or
// does not fit the argument's type gives the placeholder text instead, never a crash. Length
// modifiers (l, ll, I64, ...) are read and ignored: each argument is formatted at its own
// width, so "%ld" of an int32_t is right. h and hh narrow as printf does. Numbers always use
// the C locale ('.' as decimal point). Width and precision of %s count characters, not bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat {

inline constexpr const char* kFormatPlaceholder = "<?>";

class FormatArg {
public:
    enum class Kind { None, Signed, Unsigned, Double, String, Pointer };

    FormatArg() = default;
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    FormatArg(T value) : m_size(sizeof(T))
    {
        if constexpr (std::is_signed_v<T>) {
            m_kind = Kind::Signed;
            m_signed = value;
        } else {
            m_kind = Kind::Unsigned;
            m_unsigned = value;
        }
    }
    template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value))
    {
    }
    FormatArg(double value) : m_kind(Kind::Double), m_double(value) {}
    FormatArg(float value) : m_kind(Kind::Double), m_double(value) {}
    FormatArg(long double value) : m_kind(Kind::Double), m_double(static_cast<double>(value)) {}
    FormatArg(const char* text) : m_kind(Kind::String), m_text(text ? text : "(null)") {}
    FormatArg(char* text) : FormatArg(static_cast<const char*>(text)) {}
    FormatArg(const std::string& text) : m_kind(Kind::String), m_text(text) {}
    FormatArg(std::string_view text) : m_kind(Kind::String), m_text(text) {}
    FormatArg(const void* pointer) : m_kind(Kind::Pointer), m_pointer(pointer) {}
    FormatArg(std::nullptr_t) : m_kind(Kind::Pointer), m_pointer(nullptr) {}

    Kind kind() const { return m_kind; }
    size_t size() const { return m_size; }
    long long asSigned() const { return m_signed; }
    unsigned long long asUnsigned() const { return m_unsigned; }
    double asDouble() const { return m_double; }
    std::string_view asText() const { return m_text; }
    const void* asPointer() const { return m_pointer; }

private:
    Kind m_kind = Kind::None;
    size_t m_size = 0;
    union {
        long long m_signed = 0;
        unsigned long long m_unsigned;
        double m_double;
        const void* m_pointer;
    };
    std::string_view m_text;
};

std::string FormatArgs(std::string_view format, const FormatArg* args, size_t count);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return FormatArgs(format, list, sizeof...(Args));
}

}  // namespace plat
