#pragma once
// One saved return point of MARKS.DAT: where the aircraft was and what it takes to resume the
// work there: the job, the flight log in use, the areas, the spray time, the pattern with the
// pass being flown and the pass counters of both sides. A record lives for one operation and
// owns its pattern; the pass-count arrays are attached from outside (the swathing controller's
// own, or a caller's) and may be absent. User-interface thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocTypes.h"
#include "guidance/SPattern.h"

class CStdioFile;
class HFile;

// Results of the record reader and writer.
constexpr int MARK_FILE_ERROR = 8781;  // the file cannot be opened or written, or a header ends it
constexpr int MARK_NOT_FOUND = 8782;   // no record with that number

class SMark {
public:
    // The version written on the file's first line and with every record.
    static constexpr int kFileVersion = 3;
    // Counts per side, and counts per SPRAY row.
    static constexpr int kPassCountLength = 1000;
    static constexpr int kCountsPerRow = 50;
    static constexpr size_t kMaxJobName = 11;
    static constexpr size_t kMaxName = 160;

    SMark() = default;
    SMark(const SMark&) = delete;
    SMark& operator=(const SMark&) = delete;
    virtual ~SMark() = default;

    int m_number = 0;
    // The word after the number in the record's header; empty when none.
    std::string m_name;
    // Where the mark is; latitude and longitude zero until a usable position line was read.
    tagLOC3 m_position;
    std::string m_logFile;  // the flight log in use, a Windows path
    std::string m_jobName;
    int m_jobNumber = -1;
    double m_heading = 0.0;          // degrees, (0, 360]
    double m_fieldArea = 0.0;        // hectares
    float m_sprayTime = 0.0f;        // seconds, held twice as the document holds it
    float m_previousSprayTime = 0.0f;
    int16_t m_manualSwath = 0;       // SNUMBER
    int16_t m_pass = 0;              // SINDEX
    int16_t m_maxSwath = 0;          // SMAX
    // The swathing controller's two arrays: right-hand passes, then left; each byte a count
    // 0..9. Not owned; null when absent.
    uint8_t* m_rightCounts = nullptr;
    uint8_t* m_leftCounts = nullptr;
    int m_countLength = 0;
    // Carried in and out of the pattern block's AREA_SPRAYED and ALTITUDE lines.
    double m_totalAreaSprayed = 0.0;  // hectares
    double m_altitude = 0.0;          // metres
    // The mark's own pattern, or none.
    std::unique_ptr<SPattern> m_pattern;

    // Reads record n of the marks file: 0, MARK_FILE_ERROR, MARK_NOT_FOUND, or the error of its
    // pattern block.
    int Read(int n);
    // The record at the file's next line (its header, position and keywords), up to the next
    // record: 0, MARK_FILE_ERROR when the header ends the file, or the pattern block's error.
    int ReadBody(HFile& file);
    // The file rewritten without its record of this number and, unless deleteOnly, with this
    // record at its end; other lines stay in their order. The new file is written beside the old
    // one and renamed over it, the old one kept as the backup ("MARKS.BAK"): 0, or
    // MARK_FILE_ERROR with the marks file as it was.
    int Write(bool deleteOnly);
    int Save() { return Write(true); }
    // The record in the file's layout; the pattern only from version 3 on. 0; a failed write
    // throws the file's exception.
    int WriteRecord(CStdioFile& file, int version);

    // The pattern's width when the mark has one, else the record's (metres).
    double GetSwathWidth() const { return m_pattern ? m_pattern->GetSwathWidth() : m_swathWidth; }
    void SetSwathWidth(double width);

    // The backup of a marks file: its name up to the first '.' and "BAK".
    static std::string BackupPath(const std::string& path);

private:
    // The counts of one SPRAY row: the row's number and its digits.
    void StoreCounts(int row, const std::string& digits);
    // The keyword lines of a record, up to the next line beginning with '.'.
    int ReadKeywords(HFile& file);

    double m_swathWidth = 18.288;
};

// The numbers of the records in the marks file, at most maximum of them, in file order; none
// when the file cannot be read.
std::vector<int> ListMarkNumbers(int maximum);
