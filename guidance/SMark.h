#pragma once
// One saved return point of MARKS.DAT: where the aircraft was and what it takes to resume the
// work there (the job, the areas, the spray time, the pattern and the pass being flown). So far
// it carries what the swathing controller restores from it, and the file keeps each record's
// header, position and heading; the rest of the record comes with the marks list.
#include <memory>
#include <string>

#include "foundation/LocTypes.h"
#include "guidance/SPattern.h"

// Results of the record reader and writer.
constexpr int MARK_FILE_ERROR = 8781;  // the file cannot be opened or written
constexpr int MARK_NOT_FOUND = 8782;   // no record with that number

class SMark {
public:
    SMark() = default;
    SMark(const SMark&) = delete;
    SMark& operator=(const SMark&) = delete;
    virtual ~SMark() = default;

    int m_number = 0;
    // Where the mark is; latitude and longitude zero until a usable position line was read.
    tagLOC3 m_position;
    double m_heading = 0.0;  // degrees, (0, 360]
    std::string m_jobName;
    int m_jobNumber = -1;
    double m_fieldArea = 0.0;        // hectares
    double m_totalAreaSprayed = 0.0; // hectares
    float m_sprayTime = 0.0f;        // seconds, held twice as the document holds it
    float m_previousSprayTime = 0.0f;
    int m_pass = 0;
    // The mark's own pattern, or none.
    std::unique_ptr<SPattern> m_pattern;

    // Reads record n of the marks file: 0, MARK_FILE_ERROR or MARK_NOT_FOUND.
    int Read(int n);
    // The file rewritten without its record of this number and, unless deleteOnly, with this
    // record at its end; other lines stay in their order. 0 or MARK_FILE_ERROR (the file as it was).
    int Write(bool deleteOnly);
    int Save() { return Write(true); }

    // The pattern's width when the mark has one, else the record's (metres).
    double GetSwathWidth() const { return m_pattern ? m_pattern->GetSwathWidth() : m_swathWidth; }
    void SetSwathWidth(double width);

private:
    double m_swathWidth = 18.288;
};
