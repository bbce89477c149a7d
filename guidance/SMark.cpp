#include "guidance/SMark.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/Geodesy.h"
#include "guidance/CMarks.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"

namespace {

constexpr int kFileVersion = 3;

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string TrimLeft(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return text.substr(i);
}

bool IsRecordHeader(const std::string& line)
{
    return line.rfind(".MAR", 0) == 0 || line.rfind(".RET", 0) == 0;
}

// The number of a record header, read from its sixth character on.
int HeaderNumber(const std::string& line)
{
    return line.size() > 5 ? std::atoi(line.c_str() + 5) : 0;
}

}  // namespace

void SMark::SetSwathWidth(double width)
{
    m_swathWidth = width;
    if (m_pattern)
        m_pattern->SetSwathWidth(width);
}

int SMark::Read(int n)
{
    std::string bytes;
    if (!plat::ReadWholeFile(CMarks::GetPath(), bytes))
        return MARK_FILE_ERROR;
    const std::vector<std::string> lines = SplitLines(bytes);
    size_t i = 0;
    bool found = false;
    while (i < lines.size() && !found) {
        const std::string line = TrimLeft(lines[i++]);
        found = IsRecordHeader(line) && HeaderNumber(line) == n;
    }
    if (!found)
        return MARK_NOT_FOUND;
    if (i >= lines.size())
        return MARK_FILE_ERROR;  // a header on the file's last line
    m_number = n;
    // The position line, when its first character (or the one after a '-') is a digit; a
    // position that is no place on earth leaves the record's keywords unread.
    std::string line = TrimLeft(lines[i]);
    const size_t digit = !line.empty() && line[0] == '-' ? 1 : 0;
    if (line.size() > digit && std::isdigit(static_cast<unsigned char>(line[digit]))) {
        ++i;
        double latitude = 0.0;
        double longitude = 0.0;
        float altitude = 0.0f;
        if (std::sscanf(line.c_str(), "%lf %lf %f", &latitude, &longitude, &altitude) < 2 ||
            !IsUsableLatLon(latitude, longitude))
            return 0;
        m_position.latitude = latitude;
        m_position.longitude = longitude;
        m_position.altitude = altitude;
    }
    for (; i < lines.size(); ++i) {
        line = TrimLeft(lines[i]);
        if (!line.empty() && line[0] == '.')
            break;
        const size_t blank = line.find(' ');
        const std::string keyword = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : TrimLeft(line.substr(blank));
        if (keyword == "HEADING")
            m_heading = WrapDegrees360(std::atof(value.c_str()));
    }
    return 0;
}

int SMark::Write(bool deleteOnly)
{
    const std::string path = CMarks::GetPath();
    std::string old;
    const bool existed = plat::ReadWholeFile(path, old);
    std::string text = plat::Format(".VER %d\r\n", kFileVersion);
    bool lastEmpty = true;
    if (existed) {
        bool skipping = false;
        for (const std::string& raw : SplitLines(old)) {
            // Indented as the reader takes them: an old record of this number is never kept
            // ahead of the new one.
            const std::string line = TrimLeft(raw);
            if (!line.empty() && line[0] == '.') {
                const int version = line.rfind(".VER", 0) == 0 ? std::atoi(line.c_str() + 4) : 0;
                skipping = (IsRecordHeader(line) && HeaderNumber(line) == m_number) || (version >= 1 && version <= 999);
            }
            if (skipping)
                continue;
            text += raw + "\r\n";
            lastEmpty = raw.empty();
        }
    }
    if (!deleteOnly) {
        if (!lastEmpty)
            text += "\r\n";
        text += plat::Format(".RET %02d\r\n", m_number);
        text += plat::Format("   %.7lf  %.7lf  %.3f\r\n", m_position.latitude, m_position.longitude,
                             static_cast<double>(m_position.altitude));
        text += plat::Format("   HEADING  %3f\r\n", m_heading);
    }
    // Written beside the old file and renamed over it: a failed write leaves the marks as they were.
    return plat::WriteFileAtomically(path, text) ? 0 : MARK_FILE_ERROR;
}
