#pragma once
// The texts of the gate pages' choices: whole inches of a gate opening, its sixteenths, and the
// density offset in signed sixteenths. A choice shows each label with the inch mark after it.
#include <array>
#include <string>

class CComboBox;

// The inch mark the gate texts end their numbers with.
constexpr char kInchMark = '"';

// "0" to "11".
extern const std::array<std::string, 12> InchLabels;
// "0", "1/16", "1/8" ... "15/16".
extern const std::array<std::string, 16> SixteenthLabels;
// "-1/2" ... "0" ... "+1/2": index i is (i - 8) sixteenths of an inch.
extern const std::array<std::string, 17> DensityOffsetLabels;

// Each label followed by the inch mark, added to the choice in order.
void AddInchMarkedLabels(CComboBox& choice, const std::string* labels, size_t count);
template <size_t N>
void AddInchMarkedLabels(CComboBox& choice, const std::array<std::string, N>& labels)
{
    AddInchMarkedLabels(choice, labels.data(), N);
}
