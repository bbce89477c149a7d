/*
 * Builds the job report: Update refreshes the inherited position, then writes the document's job,
 * aircraft and pilot names into fixed text fields of a 59-byte block and the swath width into its
 * last byte; Pack emits the position record followed by that block.
 */
#include "telemetry/CJobDataObj.h"

#include <cmath>
#include <string>

#include "app/CVelmoraDoc.h"
#include "guidance/CSwathing.h"
#include "telemetry/PayloadFields.h"

namespace {

// Block offsets (the payload's less the 10-byte position record), field sizes and limits.
constexpr size_t kJobName = 0, kJobNameSize = 21, kJobNameChars = 20;
constexpr size_t kAircraft = 22, kAircraftSize = 13, kAircraftChars = 12;
// The field has room for 20 characters; the service reads 15.
constexpr size_t kPilot = 36, kPilotSize = 21, kPilotChars = 15;
constexpr size_t kSwath = 58;

}  // namespace

void CJobDataObj::Update()
{
    CPositionObj::Update();
    std::string job, aircraft, pilot;
    if (const CVelmoraDoc* doc = g_pDoc) {
        job = doc->GetJobName();
        aircraft = doc->GetAircraftName();
        pilot = doc->GetPilotName();
    }
    // A blank job name (empty or a single space) goes out as "N/A"; blank aircraft and pilot names
    // stay empty.
    if (job.empty() || job == " ")
        job = kNoJobName;
    PutTextField(&m_block[kJobName], kJobNameSize, job, kJobNameChars);
    PutTextField(&m_block[kAircraft], kAircraftSize, aircraft, kAircraftChars);
    PutTextField(&m_block[kPilot], kPilotSize, pilot, kPilotChars);
    m_block[kSwath] = SwathWidthByte(g_Swathing.GetSwathWidth());
}

void CJobDataObj::Pack(std::vector<uint8_t>& buffer)
{
    CPositionObj::Pack(buffer);
    Append(buffer, m_block.data(), m_block.size());
}

uint8_t CJobDataObj::SwathWidthByte(double metres)
{
    // The negated test also sends NaN to 0; 18.7 m gives 18.
    if (!(metres > 0.0))
        return 0;
    return metres >= 255.0 ? 255 : static_cast<uint8_t>(metres);
}
