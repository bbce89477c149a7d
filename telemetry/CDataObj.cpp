/*
 * Maps a report type number to a new data object that the caller owns.
 */
#include "telemetry/CDataObj.h"

#include "telemetry/CAerPositionObj.h"
#include "telemetry/CIPJobObj.h"
#include "telemetry/CJobDataObj.h"
#include "telemetry/CPositionObj.h"

// Types 0 to 3 each give one class. Type 4, negative numbers and larger numbers give null, which
// callers must check.
std::unique_ptr<CDataObj> CreateDataObject(int32_t type)
{
    switch (type) {
    case DATAOBJ_POSITION:
        return std::make_unique<CPositionObj>();
    case DATAOBJ_JOB:
        return std::make_unique<CJobDataObj>();
    case DATAOBJ_AERIAL_POSITION:
        return std::make_unique<CAerPositionObj>();
    case DATAOBJ_IP_JOB:
        return std::make_unique<CIPJobObj>();
    default:
        return nullptr;  // the custom report is never made by type
    }
}
