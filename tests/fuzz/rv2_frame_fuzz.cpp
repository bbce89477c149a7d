// Second-generation frames as the controller's line delivers them: any bytes, of any length, go
// to the decoder, which takes a frame only when it is 15 bytes with the prefix and carries a
// reply or acknowledgement of the set, and then stores exactly its 8 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "flow/CFlowControl.h"
#include "flow/RV2Message.h"
#include "tests/fuzz/FuzzRequire.h"

namespace {

bool IsStoredClass(int cls)
{
    return cls == RV2Message::kReply || cls == RV2Message::kAcknowledgement;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFlowControl flow;
    flow.m_lastSpeedSent = size > 0 ? data[0] : 0;
    const int result = flow.DecodeRv2Frame(data, size);
    Require(result == 0 || result == -1);
    if (result != 0)
        return 0;
    Require(size == CFlowControl::kRv2FrameSize);
    RV2Message sent;
    std::memcpy(sent.Bytes(), data + CFlowControl::kRv2PrefixLength, RV2Message::kSize);
    Require(IsStoredClass(sent.Class()));
    Require(flow.GetRv2Record(sent.Class(), sent.Id()) == sent);
    return 0;
}
