#pragma once
// A second-generation controller message as a maintainer reads it: its class, what it is and
// its fields in their units ("command 308 target rate: 50.00 /ha, channel 0"). Messages outside
// the set show their data bytes in hex.
#include <string>

#include "flow/RV2Message.h"

namespace peers {

std::string DescribeRv2Message(const RV2Message& message);

}  // namespace peers
