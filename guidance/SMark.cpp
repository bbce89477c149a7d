#include "guidance/SMark.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/Geodesy.h"
#include "foundation/HFile.h"
#include "foundation/PathHelpers.h"
#include "guidance/BlockText.h"
#include "guidance/CMarks.h"
#include "guidance/PatternFactory.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"

namespace {

bool IsRecordHeader(const std::string& line)
{
    return line.rfind(".MAR", 0) == 0 || line.rfind(".RET", 0) == 0;
}

// The number of a record header, read from its sixth character on.
int HeaderNumber(const std::string& line)
{
    return line.size() > 5 ? ParseBlockInt(line.substr(5)) : 0;
}

// The version of a ".VER" line when it is one from 1 to 999, else 0.
int VersionOf(const std::string& line)
{
    if (line.rfind(".VER", 0) != 0)
        return 0;
    const int version = ParseBlockInt(line.substr(4));
    return version >= 1 && version <= 999 ? version : 0;
}

bool OpenMarksFile(HFile& file)
{
    return file.Open(CMarks::GetPath(), CFile::modeRead | CFile::typeText, nullptr, 0, 0);
}

// The text between the first two double quotes; empty without two.
std::string Quoted(const std::string& value)
{
    const size_t open = value.find('"');
    if (open == std::string::npos)
        return {};
    const size_t close = value.find('"', open + 1);
    if (close == std::string::npos)
        return {};
    return value.substr(open + 1, close - open - 1);
}

double ParseDouble(const std::string& text)
{
    double value = 0.0;
    ParseBlockDouble(text.data(), text.data() + text.size(), value);
    return value;
}

// The integer after the blank that follows `word` in the text, from `from` on; npos when the
// word is not there. `at` gets where the word was found.
bool IntAfterWord(const std::string& text, const char* word, size_t from, size_t& at, int& value)
{
    at = text.find(word, from);
    if (at == std::string::npos)
        return false;
    const size_t blank = text.find(' ', at);
    value = blank == std::string::npos ? 0 : ParseBlockInt(text.substr(blank));
    return true;
}

}  // namespace

void SMark::SetSwathWidth(double width)
{
    m_swathWidth = width;
    if (m_pattern)
        m_pattern->SetSwathWidth(width);
}

std::string SMark::BackupPath(const std::string& path)
{
    // The first '.' of the file's name: a dot in a folder's name must not put the backup
    // beside that folder.
    const size_t nameStart = path.find_last_of("\\/:");
    const size_t dot = path.find('.', nameStart == std::string::npos ? 0 : nameStart + 1);
    if (dot == std::string::npos)
        return path + ".BAK";
    return path.substr(0, dot + 1) + "BAK";
}

int SMark::Read(int n)
{
    HFile file;
    if (!OpenMarksFile(file))
        return MARK_FILE_ERROR;
    std::string line;
    while (file.ReadLine(line)) {
        line = TrimBlockTextLeft(line);
        if (line.empty() || line[0] != '.')
            continue;
        if (IsRecordHeader(line) && HeaderNumber(line) == n) {
            file.UnreadLine();
            return ReadBody(file);
        }
    }
    return MARK_NOT_FOUND;
}

int SMark::ReadBody(HFile& file)
{
    m_pattern.reset();
    if (m_rightCounts)
        std::fill_n(m_rightCounts, kPassCountLength, uint8_t{0});
    if (m_leftCounts)
        std::fill_n(m_leftCounts, kPassCountLength, uint8_t{0});

    std::string line;
    if (!file.ReadLine(line))
        return MARK_FILE_ERROR;
    line = TrimBlockTextLeft(line);
    if (IsRecordHeader(line)) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos && blank >= 4) {
            const std::string rest = TrimBlockText(line.substr(blank));
            size_t i = 0;
            if (i < rest.size() && (rest[i] == '-' || rest[i] == '+'))
                ++i;
            if (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) {
                m_number = ParseBlockInt(rest);
                while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])))
                    ++i;
                const std::string word = TrimBlockText(rest.substr(i));
                m_name = word.substr(0, std::min(word.find_first_of(" \t"), kMaxName));
            }
        }
        if (!file.ReadLine(line))
            return MARK_FILE_ERROR;
        line = TrimBlockTextLeft(line);
    }

    const size_t digit = !line.empty() && line[0] == '-' ? 1 : 0;
    if (line.size() > digit && std::isdigit(static_cast<unsigned char>(line[digit]))) {
        double latitude = 0.0;
        double longitude = 0.0;
        double altitude = 0.0;
        const char* p = line.data();
        const char* const end = p + line.size();
        bool usable = (p = ParseBlockDouble(p, end, latitude)) != nullptr &&
                      (p = ParseBlockDouble(p, end, longitude)) != nullptr && IsUsableLatLon(latitude, longitude);
        if (usable) {
            ParseBlockDouble(p, end, altitude);
            m_position.latitude = latitude;
            m_position.longitude = longitude;
            m_position.altitude = static_cast<float>(altitude);
        } else {
            // No place on earth: the rest of the record is not taken either.
            while (file.ReadLine(line)) {
                line = TrimBlockTextLeft(line);
                if (!line.empty() && line[0] == '.') {
                    file.UnreadLine();
                    break;
                }
            }
            return 0;
        }
    } else {
        file.UnreadLine();
    }
    return ReadKeywords(file);
}

int SMark::ReadKeywords(HFile& file)
{
    int result = 0;
    std::string line;
    while (file.ReadLine(line)) {
        line = TrimBlockTextLeft(line);
        if (line.empty())
            continue;
        if (line[0] == '.') {
            file.UnreadLine();
            break;
        }
        const size_t blank = line.find_first_of(" \t");
        const std::string keyword = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : TrimBlockText(line.substr(blank));
        if (keyword == "JOB") {
            m_jobNumber = ParseBlockInt(value);
        } else if (keyword == "JOBNAME") {
            m_jobName = Quoted(value).substr(0, kMaxJobName);
        } else if (keyword.compare(0, 3, "LOG") == 0) {
            m_logFile = Quoted(value);
        } else if (keyword.compare(0, 12, "MANUAL_SWATH") == 0) {
            if (value.empty())
                continue;
            m_manualSwath = static_cast<int16_t>(ParseBlockInt(value));
            size_t at = 0;
            int number = 0;
            if (IntAfterWord(value, "PAT", 0, at, number)) {
                m_pass = static_cast<int16_t>(number);
                if (IntAfterWord(value, "MAX", at, at, number))
                    m_maxSwath = static_cast<int16_t>(number);
            }
        } else if (keyword == "HEADING") {
            // A hand-edited or damaged file can hold any number: fold it into a turn, and a
            // heading that is no number reads as none.
            const double heading = ParseDouble(value);
            m_heading = std::isfinite(heading) ? WrapDegrees360(std::fmod(heading, 360.0)) : 0.0;
        } else if (keyword == "FIELDAREA") {
            m_fieldArea = ParseDouble(value);
        } else if (keyword == "SPRAY") {
            const size_t digitsAt = value.find(' ');
            StoreCounts(ParseBlockInt(value),
                        digitsAt == std::string::npos ? std::string() : TrimBlockTextLeft(value.substr(digitsAt)));
        } else if (keyword == "SPTIME") {
            const double t = ParseDouble(value);
            if (t >= 0.0 && t < 1000000.0) {
                m_sprayTime = static_cast<float>(t);
                m_previousSprayTime = m_sprayTime;
            }
        } else if (keyword == "PATTERN") {
            file.UnreadLine();
            std::unique_ptr<SPattern> pattern = ReadPatternBlock(file);
            result = LastPatternError;
            if (pattern) {
                m_pattern = std::move(pattern);
                m_pass = static_cast<int16_t>(m_pattern->GetReadPatternSwathNumber());
                m_manualSwath = static_cast<int16_t>(m_pattern->GetManualSwathNumber());
                m_maxSwath = static_cast<int16_t>(m_pattern->GetMaxSwaths());
                m_totalAreaSprayed = m_pattern->GetAreaSprayed();
                m_altitude = m_pattern->GetAltitude();
            }
        }
        // Any other keyword (the written SWATH among them) is passed by.
    }
    return result;
}

void SMark::StoreCounts(int row, const std::string& digits)
{
    uint8_t* const counts = row >= 0 ? m_rightCounts : m_leftCounts;
    if (!counts)
        return;
    // Row n >= 0 fills swaths n, n + 1, ... of the right; row -n swaths n, n - 1, ... of the
    // left. Swath s is index s - 1: digits outside swaths 1 to 1000 go nowhere, the rest of
    // the row is kept.
    const int64_t first = row >= 0 ? int64_t{row} - 1 : -int64_t{row} - 1;
    const int64_t step = row >= 0 ? 1 : -1;
    for (size_t k = 0; k < digits.size() && k < static_cast<size_t>(kCountsPerRow); ++k) {
        const char c = digits[k];
        if (c < '0' || c > '9')
            break;  // the digits end at the first other character
        const int64_t index = first + step * static_cast<int64_t>(k);
        if (index >= 0 && index < kPassCountLength)
            counts[index] = static_cast<uint8_t>(c - '0');
    }
}

int SMark::WriteRecord(CStdioFile& file, int version)
{
    file.WriteString(plat::Format(".RET %02d\n", m_number));
    file.WriteString(plat::Format("   %.7lf  %.7lf  %.3f\n", m_position.latitude, m_position.longitude,
                                  static_cast<double>(m_position.altitude)));
    file.WriteString(plat::Format("   JOBNAME  \"%s\"\n", m_jobName));
    file.WriteString(plat::Format("   JOB  %ld\n", static_cast<long>(m_jobNumber)));
    file.WriteString(plat::Format("   LOGFILE  \"%s\"\n", m_logFile));
    file.WriteString(plat::Format("   SWATH  %d\n", static_cast<int>(m_manualSwath)));
    file.WriteString(plat::Format("   HEADING  %3f\n", m_heading));
    file.WriteString(plat::Format("   FIELDAREA  %1lf\n", m_fieldArea));
    file.WriteString(plat::Format("   SPTIME  %.1lf\n", static_cast<double>(m_sprayTime)));

    const int length = std::min(m_countLength, static_cast<int>(kPassCountLength));
    auto row = [&file](int number, const uint8_t* counts, int start, int step) {
        std::string digits;
        bool any = false;
        for (int k = 0; k < kCountsPerRow; ++k) {
            const int index = start + step * k;
            const int count = index >= 0 ? std::clamp<int>(counts[index], 0, 9) : 0;
            any = any || count != 0;
            digits += static_cast<char>('0' + count);
        }
        if (any)
            file.WriteString(plat::Format("   SPRAY %3d ", number) + digits + "\n");
    };
    if (m_leftCounts)
        for (int i = length - 1; i > 0; i -= kCountsPerRow)
            row(-(i + 1), m_leftCounts, i, -1);
    if (m_rightCounts)
        for (int j = 0; j < length; j += kCountsPerRow)
            row(j + 1, m_rightCounts, j, 1);

    if (version >= 3 && m_pattern) {
        m_pattern->SetAreaSprayed(m_totalAreaSprayed);
        m_pattern->SetAltitude(m_altitude);
        file.WriteString(plat::Format("   PATTERN  %d %s\n", m_pattern->GetId(), m_pattern->GetName()));
        m_pattern->WritePat(file, false);
    }
    return 0;
}

int SMark::Write(bool deleteOnly)
{
    const std::string path = CMarks::GetPath();
    const std::string backup = BackupPath(path);
    std::string temporary = path;
    ChangeExtension(temporary, ".$$$");

    // The old file is read whole first: one that is there but cannot be read is never replaced.
    HFile old;
    const bool existed = GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
    if (existed && !old.Open(path, CFile::modeRead | CFile::typeText, nullptr, 0, 0))
        return MARK_FILE_ERROR;

    CStdioFile file;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeText))
        return MARK_FILE_ERROR;
    try {
        file.WriteString(plat::Format(".VER %d\n", kFileVersion));
        bool lastEmpty = true;
        if (existed) {
            bool skipping = false;
            std::string raw;
            while (old.ReadLine(raw)) {
                // Indented headers count as the reader takes them: an old record of this number
                // is never kept ahead of the new one.
                const std::string line = TrimBlockTextLeft(raw);
                if (!line.empty() && line[0] == '.')
                    skipping = IsRecordHeader(line) && HeaderNumber(line) == m_number;
                // The old version line goes alone: the lines after it (kept notes ahead of the
                // first record) stay.
                if (skipping || VersionOf(line) != 0)
                    continue;
                file.WriteString(raw + "\n");
                lastEmpty = raw.empty();
            }
        }
        if (!deleteOnly) {
            if (!lastEmpty)
                file.WriteString("\n");
            WriteRecord(file, kFileVersion);
        }
        // On the disk before it replaces anything, so a power cut never leaves a short file.
        file.FlushToDisk();
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        ::DeleteFile(temporary);
        return MARK_FILE_ERROR;
    }
    old.Close();
    // The marks file is there at every moment: the backup is a copy of the old one, and the new
    // one replaces it in one rename.
    const bool backedUp = !existed || ::CopyFile(path, backup, false);
    if (!backedUp || !::MoveFileEx(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFile(temporary);
        return MARK_FILE_ERROR;
    }
    return 0;
}

std::vector<int> ListMarkNumbers(int maximum)
{
    std::vector<int> numbers;
    HFile file;
    if (maximum <= 0 || !OpenMarksFile(file))
        return numbers;
    std::string line;
    while (static_cast<int>(numbers.size()) < maximum && file.ReadLine(line)) {
        line = TrimBlockTextLeft(line);
        if (IsRecordHeader(line))
            numbers.push_back(HeaderNumber(line));
    }
    return numbers;
}
