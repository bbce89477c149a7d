#pragma once
// What a controller peer received from a flow controller since some point, collected without
// waiting a fixed time: the flow controller sends a marker text after what is to be collected,
// and every unit before the marker has arrived once the marker has.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "flow/CFlowControl.h"
#include "tests/peers/ControllerPeer.h"

inline constexpr const char* kTrafficMarker = "MARK\n";

// The units after the first `from`, up to and without the marker sent now.
inline std::vector<peers::ControllerUnit> UnitsSince(CFlowControl& flow, const peers::ControllerPeer& controller,
                                                     size_t from)
{
    using namespace std::chrono_literals;
    EXPECT_EQ(flow.SendText(kTrafficMarker, false), SCOMM_OK);
    std::vector<peers::ControllerUnit> units;
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
        units = controller.Units();
        if (units.size() > from && units.back().text == kTrafficMarker)
            break;
        controller.WaitForUnits(units.size() + 1, 100ms);
    }
    EXPECT_FALSE(units.empty() || units.back().text != kTrafficMarker) << "the marker never came";
    if (units.size() <= from)
        return {};
    return std::vector<peers::ControllerUnit>(units.begin() + static_cast<std::ptrdiff_t>(from), units.end() - 1);
}

inline std::vector<std::string> TextsSince(CFlowControl& flow, const peers::ControllerPeer& controller, size_t from)
{
    std::vector<std::string> texts;
    for (const peers::ControllerUnit& unit : UnitsSince(flow, controller, from))
        texts.push_back(unit.text);
    return texts;
}
