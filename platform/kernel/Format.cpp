/*
 * Formats printf-style text from a list of typed arguments. The loop copies plain characters and
 * reads each specifier into a Spec holding flags, width, precision, h/hh narrowing and the
 * conversion. Each specifier, and each '*' in it, takes the next argument in order. Integers are
 * first reinterpreted by ViewInteger; the digits then come from snprintf, driven by a format that
 * CFormat builds with "ll" or no length modifier. Strings and characters are padded by Pad, which
 * counts UTF-8 code points. A specifier that fails gives kFormatPlaceholder and the loop goes on,
 * while a CLocaleScope held for the whole call keeps snprintf in the C locale.
 */
#include "platform/kernel/Format.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

#include "platform/kernel/CodePage.h"

namespace plat {

namespace {

// A width or precision above this marks the specifier bad; readNumber and the callers store such a
// value as kMaxWidth + 1 so that it can neither overflow nor be mistaken for a valid one.
constexpr int kMaxWidth = 4096;

// printf's numbers in the C locale, whatever the toolkit set for the process.
class CLocaleScope {
public:
    CLocaleScope()
    {
        // Created once and kept for the process; uselocale changes only the calling thread's
        // locale, and the destructor puts back whatever that thread had before.
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        m_old = uselocale(cLocale);
    }
    ~CLocaleScope() { uselocale(m_old); }

private:
    locale_t m_old;
};

struct Spec {
    std::string flags;
    // -1 for width and precision means not given.
    int width = -1;
    int precision = -1;
    bool narrowShort = false;  // h
    bool narrowChar = false;   // hh
    char conversion = 0;
};

bool IsFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

size_t CountCodePoints(std::string_view text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" (C3 A9) counts as
    // one.
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The first `count` characters of a UTF-8 text.
std::string_view FirstCodePoints(std::string_view text, size_t count)
{
    // Stops at the lead byte of code point number `count`; for "éa" with count 1 it stops at i = 2
    // and returns "é". A text with fewer code points is returned whole.
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count)
                return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

void Pad(std::string& out, std::string_view body, size_t length, const Spec& spec)
{
    // `length` is in characters, not bytes; an unset or zero width gives no padding, and a width
    // already met adds none.
    const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    const bool left = spec.flags.find('-') != std::string::npos;
    if (!left && length < width)
        out.append(width - length, ' ');
    out.append(body);
    if (left && length < width)
        out.append(width - length, ' ');
}

std::string CFormat(const Spec& spec, const char* lengthModifier, char conversion, auto value)
{
    // For flags "-", width 5, precision 2, modifier "ll" and 'd', the format is "%-5.2lld". A
    // 128-byte buffer is tried first; when snprintf reports a longer result it formats again into
    // exactly n + 1 bytes and drops the terminating NUL.
    std::string format = "%" + spec.flags;
    if (spec.width >= 0)
        format += std::to_string(spec.width);
    if (spec.precision >= 0)
        format += "." + std::to_string(spec.precision);
    format += lengthModifier;
    format += conversion;
    char small[128];
    const int n = std::snprintf(small, sizeof small, format.c_str(), value);
    if (n < 0)
        return kFormatPlaceholder;
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format.c_str(), value);
    big.resize(static_cast<size_t>(n));
    return big;
}

// An integer argument as printf would see it: at the argument's own width, reinterpreted for
// the other signedness as printf does, then narrowed by h or hh.
struct IntegerView {
    bool negative = false;
    unsigned long long magnitudeBits = 0;  // the value's bits at its width
    long long asSigned = 0;
    bool fitsSigned = true;
};

bool ViewInteger(const FormatArg& arg, const Spec& spec, IntegerView& view)
{
    const bool sourceSigned = arg.kind() == FormatArg::Kind::Signed;
    if (!sourceSigned && arg.kind() != FormatArg::Kind::Unsigned)
        return false;
    // h narrows only what is wider than 16 bits, while hh always narrows to 8.
    const unsigned bits = static_cast<unsigned>(arg.size() * 8);
    unsigned width = bits;
    if (spec.narrowChar)
        width = 8;
    else if (spec.narrowShort && width > 16)
        width = 16;
    unsigned long long raw =
        sourceSigned ? static_cast<unsigned long long>(arg.asSigned()) : arg.asUnsigned();
    // A 64-bit width takes the full mask, since shifting by 64 would be undefined.
    const unsigned long long mask = width < 64 ? (1ull << width) - 1 : ~0ull;
    raw &= mask;
    view.magnitudeBits = raw;
    // For an int8_t of -1 with %u, raw is 0xFF with its sign bit set: asSigned becomes -1 and
    // magnitudeBits 0xFF, so 255 is printed. An unsigned source is negative only when h or hh
    // narrows it, as 0xFFFF with %hhd gives -1.
    const bool signBit = (raw >> (width - 1)) & 1;
    if ((sourceSigned || width < bits) && signBit) {
        view.negative = true;
        view.asSigned = static_cast<long long>(raw | ~mask);
    } else {
        view.asSigned = static_cast<long long>(raw);
        view.fitsSigned = raw <= 0x7FFFFFFFFFFFFFFFull;
    }
    return true;
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    out += Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(cp)));
}

}  // namespace

std::string FormatArgs(std::string_view format, const FormatArg* args, size_t count)
{
    CLocaleScope cLocale;
    std::string out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    // Hands out arguments strictly left to right and gives nullptr once they run out.
    auto takeArg = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };

    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        // "%%" writes one '%' and takes no argument.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        ++i;
        Spec spec;
        bool bad = false;
        while (i < format.size() && IsFlag(format[i]))
            spec.flags += format[i++];
        // A width or precision: digits, or '*' taking an integer argument. Values beyond
        // kMaxWidth are refused rather than padded out to megabytes.
        auto readNumber = [&](bool& given) -> long long {
            given = false;
            if (i < format.size() && format[i] == '*') {
                ++i;
                given = true;
                const FormatArg* a = takeArg();
                if (!a || (a->kind() != FormatArg::Kind::Signed && a->kind() != FormatArg::Kind::Unsigned)) {
                    bad = true;
                    return 0;
                }
                if (a->kind() == FormatArg::Kind::Unsigned)
                    return a->asUnsigned() > kMaxWidth ? kMaxWidth + 1 : static_cast<long long>(a->asUnsigned());
                return a->asSigned();
            }
            long long v = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                given = true;
                // Digits past kMaxWidth are still consumed but no longer added, so v stays below
                // 41000 and cannot overflow.
                if (v <= kMaxWidth)
                    v = v * 10 + (format[i] - '0');
                ++i;
            }
            return v;
        };
        bool given = false;
        long long width = readNumber(given);
        if (given) {
            if (width < 0) {  // a negative '*' width means left-justified
                spec.flags += '-';
                width = -width;
            }
            spec.width = width > kMaxWidth ? kMaxWidth + 1 : static_cast<int>(width);
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            long long precision = readNumber(given);
            if (precision >= 0)  // a negative '*' precision is as if none were given
                spec.precision = precision > kMaxWidth ? kMaxWidth + 1 : static_cast<int>(precision);
        }
        // A bad specifier still consumes its conversion character and any '*' arguments, but no
        // value argument is taken for it.
        if (spec.width > kMaxWidth || spec.precision > kMaxWidth)
            bad = true;
        // Length modifiers.
        if (i < format.size()) {
            std::string_view rest = format.substr(i);
            // Longer modifiers are tested before their prefixes: hh before h, I64/I32 before I, ll
            // before l. Modifiers other than h and hh are only skipped.
            if (rest.rfind("hh", 0) == 0) {
                spec.narrowChar = true;
                i += 2;
            } else if (rest.rfind("I64", 0) == 0 || rest.rfind("I32", 0) == 0) {
                i += 3;
            } else if (rest.rfind("ll", 0) == 0) {
                i += 2;
            } else if (rest[0] == 'h') {
                spec.narrowShort = true;
                ++i;
            } else if (rest[0] == 'l' || rest[0] == 'L' || rest[0] == 'q' || rest[0] == 'j' ||
                       rest[0] == 'z' || rest[0] == 't' || rest[0] == 'I' || rest[0] == 'w') {
                ++i;
            }
        }
        // A format that ends inside a specifier gives one placeholder and ends the output.
        if (i >= format.size()) {
            out += kFormatPlaceholder;
            break;
        }
        spec.conversion = format[i++];
        if (bad) {
            out += kFormatPlaceholder;
            continue;
        }

        const FormatArg* arg = takeArg();
        std::string piece;
        bool ok = arg != nullptr;
        if (ok) {
            switch (spec.conversion) {
            case 'd':
            case 'i': {
                IntegerView view;
                ok = ViewInteger(*arg, spec, view);
                if (ok)
                    piece = view.fitsSigned ? CFormat(spec, "ll", 'd', view.asSigned)
                                            : CFormat(spec, "ll", 'u', view.magnitudeBits);
                break;
            }
            case 'u':
            case 'o':
            case 'x':
            case 'X': {
                IntegerView view;
                ok = ViewInteger(*arg, spec, view);
                if (ok)
                    piece = CFormat(spec, "ll", spec.conversion, view.magnitudeBits);
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A': {
                double d = 0;
                // Integer arguments are accepted for floating conversions by converting them to
                // double.
                if (arg->kind() == FormatArg::Kind::Double)
                    d = arg->asDouble();
                else if (arg->kind() == FormatArg::Kind::Signed)
                    d = static_cast<double>(arg->asSigned());
                else if (arg->kind() == FormatArg::Kind::Unsigned)
                    d = static_cast<double>(arg->asUnsigned());
                else
                    ok = false;
                if (ok)
                    piece = CFormat(spec, "", spec.conversion, d);
                break;
            }
            case 'c':
            case 'C': {
                IntegerView view;
                ok = ViewInteger(*arg, spec, view);
                if (!ok)
                    break;
                const unsigned long long u = view.magnitudeBits;
                std::string body;
                // A one-byte argument is written as its raw byte. A wider value goes out as ASCII
                // below 0x80, as UTF-8 up to 0xFFFF when it is not a surrogate, and gives the
                // placeholder otherwise.
                if (arg->size() == 1 || u < 0x80)
                    body.assign(1, static_cast<char>(u));
                else if (u < 0x10000 && !(u >= 0xD800 && u <= 0xDFFF))
                    AppendUtf8(body, static_cast<uint32_t>(u));
                else
                    ok = false;
                if (ok)
                    Pad(piece, body, 1, spec);
                break;
            }
            case 's':
            case 'S': {
                if (arg->kind() != FormatArg::Kind::String) {
                    ok = false;
                    break;
                }
                std::string_view text = arg->asText();
                // Precision cuts and width pads by code points, so "%-4.2s" of "héllo" gives "hé"
                // and two spaces.
                if (spec.precision >= 0)
                    text = FirstCodePoints(text, static_cast<size_t>(spec.precision));
                Pad(piece, text, CountCodePoints(text), spec);
                break;
            }
            case 'p':
                if (arg->kind() != FormatArg::Kind::Pointer)
                    ok = false;
                else
                    piece = CFormat(spec, "", 'p', arg->asPointer());
                break;
            default:
                // %n never writes through its argument, and like an unknown conversion it still
                // uses up one argument.
                ok = false;  // %n and everything unknown
                break;
            }
        }
        // A missing argument or a mismatched kind costs only this specifier; the argument already
        // taken stays consumed.
        out += ok ? piece : std::string(kFormatPlaceholder);
    }
    return out;
}

}  // namespace plat
