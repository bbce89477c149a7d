#pragma once
// One saved return point of MARKS.DAT: where the aircraft was and what it takes to resume the
// work there (the job, the areas, the spray time, the pattern and the pass being flown). So far
// it carries what the swathing controller restores from it; the file's reader and writer come
// with the marks list.
#include <memory>
#include <string>

#include "guidance/SPattern.h"

class SMark {
public:
    SMark() = default;
    SMark(const SMark&) = delete;
    SMark& operator=(const SMark&) = delete;
    virtual ~SMark() = default;

    int m_number = 0;
    std::string m_jobName;
    int m_jobNumber = -1;
    double m_fieldArea = 0.0;        // hectares
    double m_totalAreaSprayed = 0.0; // hectares
    float m_sprayTime = 0.0f;        // seconds, held twice as the document holds it
    float m_previousSprayTime = 0.0f;
    int m_pass = 0;
    // The mark's own pattern, or none.
    std::unique_ptr<SPattern> m_pattern;

    // The pattern's width when the mark has one, else the record's (metres).
    double GetSwathWidth() const { return m_pattern ? m_pattern->GetSwathWidth() : m_swathWidth; }
    void SetSwathWidth(double width);

private:
    double m_swathWidth = 18.288;
};
