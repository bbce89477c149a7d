/*
 * Builds the gate pages' label tables once, at static initialisation, and adds them to a choice
 * with the inch mark appended. In every table the index is the value: inch i, sixteenth i, and
 * density offset index i meaning i − 8 sixteenths.
 */
#include "flowsetup/GateLevelLabels.h"

#include "app/CVelmoraDoc.h"
#include "platform/ui/CComboBox.h"

namespace {

// Index of the zero offset: eight entries below it and eight above, in a table of 17.
constexpr int kNoOffsetIndex = 8;

}  // namespace

const std::array<std::string, 12> InchLabels = [] {
    std::array<std::string, 12> labels;
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = std::to_string(i);
    return labels;
}();

// The reduced fractions are the document's sixteenth texts.
const std::array<std::string, 16> SixteenthLabels = [] {
    std::array<std::string, 16> labels;
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = SixteenthText(static_cast<unsigned>(i));
    return labels;
}();

const std::array<std::string, 17> DensityOffsetLabels = [] {
    std::array<std::string, 17> labels;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
        const int offset = i - kNoOffsetIndex;
        // Index 4 gives offset -4, shown as "-" followed by the text for 4 sixteenths; index 8
        // gives a plain "0".
        labels[static_cast<size_t>(i)] = offset == 0 ? std::string("0")
                                         : offset < 0 ? "-" + SixteenthText(static_cast<unsigned>(-offset))
                                                      : "+" + SixteenthText(static_cast<unsigned>(offset));
    }
    return labels;
}();

void AddInchMarkedLabels(CComboBox& choice, const std::string* labels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        choice.AddString(labels[i] + kInchMark);
}
