/*
 * Formats the log's base name and header text, and reads the leading decimal number of a header's
 * version text.
 */
#include "logging/FlightLogFile.h"

#include "platform/kernel/Format.h"

std::string FlightLogFile::BaseNameFor(const STime& localTime)
{
    return plat::Format("%02d%02d%02d%02d", localTime.m_month, localTime.m_day, localTime.m_hour,
                        localTime.m_minute);
}

std::string FlightLogFile::HeaderText(bool touchInput, const std::string& productVersion)
{
    return plat::Format("KW4.01/VL%c %s", touchInput ? 'T' : 'K', productVersion.c_str());
}

double FlightLogFile::ParseVersion(const std::string& versionText)
{
    // Digits and an optional fraction, read by hand so that no locale decides the point.
    double value = 0.0;
    size_t i = 0;
    while (i < versionText.size() && versionText[i] >= '0' && versionText[i] <= '9')
        value = value * 10.0 + (versionText[i++] - '0');
    // Text with no leading digit gives 0, so ".5" also reads as 0.
    if (i == 0)
        return 0.0;
    // Each fraction digit adds a tenth of the previous weight: "4.01/VLK" gives 4, then 0 × 0.1
    // and 1 × 0.01, and stops at '/' with 4.01.
    if (i < versionText.size() && versionText[i] == '.') {
        double scale = 0.1;
        for (++i; i < versionText.size() && versionText[i] >= '0' && versionText[i] <= '9'; ++i, scale /= 10.0)
            value += (versionText[i] - '0') * scale;
    }
    return value;
}
