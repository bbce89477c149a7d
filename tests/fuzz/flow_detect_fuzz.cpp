// What a controller sends while the link opens, what the receive side cuts out of its stream
// later, and the gate controllers' records: any bytes, in any blocks, at either rate and for
// any kind, must be recognised or passed over without a crash, an overrun or a line kept past
// its bound; a gate record is taken only when it is whole; every line parser takes any line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flow/GateRecord.h"
#include "view/CVelmoraView.h"
#include "tests/fuzz/FuzzRequire.h"
#include "tests/fuzz/MemoryDrive.h"

namespace {

// What the receive side may answer: a parser's result, a garbled start, a send that found no port.
bool IsReceiveResult(int result)
{
    return result == 0 || result == 1 || result == -1 || result == FCR_NO_DATA;
}

// The kinds the receive side is fed for, by the scene's third byte.
constexpr int kKinds[] = {FCK_UNKNOWN, FCK_NODATA,       FCK_CORVANE, FCK_SKIMWELL, FCK_PELLAM, FCK_RIVULON,
                          FCK_DUAL_RIVULON, FCK_SLUICOR, FCK_SPRAY_OFF, FCK_PWX2,   FCK_TRANSLAND};

// The receive side saves the settings while it detects: into a folder of its own.
void Once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzing::MemoryDrive("flow-fuzz");
    // The shared report of the older controllers reads the document and the view.
    g_pDoc = new CVelmoraDoc;
    g_pView = new CVelmoraView;
    g_pView->m_groundSpeed = 40.0f;
}

void FeedReceiveSide(const uint8_t* data, size_t size, size_t block, uint8_t scene, uint8_t kind)
{
    CFlowControl flow;
    flow.SetSwathWidth(18.0);
    flow.m_currentBaud = (scene & 1) ? CFlowControl::kHighBaud : CFlowControl::kLowBaud;
    flow.m_ctrlKind = kKinds[kind % (sizeof kKinds / sizeof kKinds[0])];
    flow.m_dualDetectionState = (scene >> 3) & 1;
    flow.m_firstLine = (scene >> 4) & 1;
    flow.m_valveTestDisplay = (scene >> 5) & 1;
    int result = 0;
    for (size_t at = 0; at < size; at += block) {
        const size_t n = size - at < block ? size - at : block;
        flow.ReceiveBlock(data + at, n, result);
        Require(IsReceiveResult(result));
        Require(flow.GetControllerKind() >= FCK_UNKNOWN && flow.GetControllerKind() < CFlowControl::kKindCount);
        Require(flow.m_garbageCount.load() <= 121);
    }
    // The same bytes as one line to every parser.
    const std::string line(reinterpret_cast<const char*>(data), size);
    for (int (CFlowControl::*parse)(const std::string&) :
         {&CFlowControl::ParseCorvaneLine, &CFlowControl::ParseSkimwellLine, &CFlowControl::ParsePellamLine,
          &CFlowControl::ParseRivulonLine, &CFlowControl::ParseDualRivulonLine, &CFlowControl::ParseVersionAnswer,
          &CFlowControl::ParseTranslandLine})
        Require(IsReceiveResult((flow.*parse)(line)));
    const int decoded = flow.DecodeRv2Frame(data, size);
    Require(decoded == 0 || decoded == -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Once();
    if (size < 3)
        return 0;
    FeedReceiveSide(data + 3, size - 3, 1 + data[1] % 64, data[0], data[2]);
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
            Require(kind >= FCK_CORVANE && kind <= FCK_TRANSLAND && kind != FCK_SPRAY_OFF);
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
