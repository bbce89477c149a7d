// What a controller sends while the link opens, and the gate controllers' records: any bytes,
// in any blocks, at either rate and for any kind, must be recognised or passed over without a
// crash, an overrun or a line kept past its bound; a gate record is taken only when it is whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "flow/CFlowControl.h"
#include "flow/GateRecord.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte sets the scene: the rate, the kind before, the dual detection state; the
    // second the block length.
    const uint8_t scene = data[0];
    const size_t block = 1 + data[1] % 64;
    data += 2;
    size -= 2;
    CFlowControl& flow = g_FlowControl;
    flow.m_currentBaud = (scene & 1) ? CFlowControl::kHighBaud : CFlowControl::kLowBaud;
    const int kinds[] = {FCK_UNKNOWN, FCK_NODATA, FCK_RIVULON, FCK_SLUICOR};
    flow.m_ctrlKind = kinds[(scene >> 1) & 3];
    flow.m_dualDetectionState = (scene >> 3) & 1;
    DetectionLine line;
    for (size_t at = 0; at < size; at += block) {
        const size_t n = size - at < block ? size - at : block;
        const int result = flow.DetectInBlock(data + at, n, line);
        Require(result == 0 || result == 1 || result == 2);
        Require(line.text.size() <= DetectionLine::kMaxLine);
        Require(line.text.size() <= line.length);
        if (result == 0) {
            const int kind = flow.GetControllerKind();
            Require(kind == FCK_RIVULON || kind == FCK_SLUICOR || kind == FCK_PWX2 || kind == FCK_TRANSLAND);
            break;
        }
        if (result == 2)
            break;
    }

    // The same bytes as gate records, cut at every block boundary.
    for (size_t at = 0; at < size; at += block) {
        const uint8_t* record = data + at;
        const size_t left = size - at;
        const bool whole = GateRecord::IsWhole(record, left, GateRecord::FIRST_FAMILY);
        Require(flow.ParseGateInput(record, left) == 1 || whole);
        Require(flow.ParsePwx2Acknowledgement(record, left) == 1 ||
                (left == 8 && GateRecord::IsWhole(record, left, GateRecord::SECOND_FAMILY)));
    }
    flow.m_ctrlKind = FCK_UNKNOWN;
    return 0;
}
