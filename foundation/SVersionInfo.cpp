/*
 * Reads a module's version resource into text fields on first use and turns the two version
 * strings into numbers. Every public getter calls Load while m_loaded is false. Load sets m_loaded
 * only after every key has been queried, so a module whose block cannot be read is tried again on
 * each call.
 */
#include "foundation/SVersionInfo.h"

#include <climits>

#include "platform/kernel/VersionInfo.h"
#include "platform/kernel/WinPath.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

SVersionInfo::SVersionInfo(std::string modulePath) : m_modulePath(std::move(modulePath)) {}

void SVersionInfo::Load()
{
    const std::string path = m_modulePath.empty() ? GetModuleFileName() : m_modulePath;
    if (GetFileVersionInfoSize(path) == 0)
        return;
    std::string block;
    if (!GetFileVersionInfo(path, block))
        return;
    // U.S. English, Unicode: the one string table the block carries.
    const std::string prefix = "\\StringFileInfo\\040904B0\\";
    const struct {
        const char* key;
        std::string* text;
    } keys[] = {
        {"ProductName", &m_productName},       {"ProductVersion", &m_productVersion},
        {"FileVersion", &m_fileVersion},       {"CompanyName", &m_companyName},
        {"LegalCopyright", &m_legalCopyright}, {"Comments", &m_comments},
    };
    for (const auto& k : keys) {
        std::string value;
        *k.text = VerQueryValue(block, prefix + k.key, value) ? value : std::string();
    }
    ParseVersion(m_productVersion, m_productVersionNumber);
    ParseVersion(m_fileVersion, m_fileVersionNumber);
    m_loaded = true;
}

void SVersionInfo::ParseVersion(const std::string& text, SVersionNumber& number)
{
    // The result is reset first, so parts that are not found stay 0.
    number = SVersionNumber();
    size_t pos = 0;
    for (int part = 0; part < 4 && pos < text.size() && IsDigit(text[pos]); ++part) {
        long long value = 0;
        while (pos < text.size() && IsDigit(text[pos])) {
            value = value * 10 + (text[pos++] - '0');
            // Each part saturates at INT_MAX, so a long run of digits cannot overflow the int,
            // while the rest of the digits are still consumed.
            if (value > INT_MAX)
                value = INT_MAX;
        }
        number.m_parts[part] = static_cast<int>(value);
        // Any run of non-digits ends the part, so "1, 2" and "1.2" parse alike.
        while (pos < text.size() && !IsDigit(text[pos]))
            ++pos;
    }
}

const std::string& SVersionInfo::Loaded(const std::string& member)
{
    if (!m_loaded)
        Load();
    // The reference points at the member itself, and each getter copies it into the string it
    // returns.
    return member;
}

std::string SVersionInfo::GetProductName() { return Loaded(m_productName); }
std::string SVersionInfo::GetProductVersionText() { return Loaded(m_productVersion); }
std::string SVersionInfo::GetFileVersionText() { return Loaded(m_fileVersion); }
std::string SVersionInfo::GetCompanyName() { return Loaded(m_companyName); }
std::string SVersionInfo::GetLegalCopyright() { return Loaded(m_legalCopyright); }
std::string SVersionInfo::GetComments() { return Loaded(m_comments); }

std::string SVersionInfo::FormatProductVersion(int parts)
{
    if (!m_loaded)
        Load();
    return m_productVersionNumber.Format(parts);
}

std::string SVersionInfo::FormatFileVersion(int parts)
{
    if (!m_loaded)
        Load();
    return m_fileVersionNumber.Format(parts);
}
