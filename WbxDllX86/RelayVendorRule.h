#pragma once
// The relay modules' USB vendor id, which the installation writes into the udev rule that lets
// the users' group open the modules: the rule that grants the access also tells the library
// which devices are modules, so the two cannot disagree.
#include <cstdint>
#include <string>
#include <string_view>

class RelayVendorRule {
public:
    // Where the installation puts the rule (WbxDllX86/70-kqrelay.rules is the template).
    static constexpr const char* kPath = "/etc/udev/rules.d/70-kqrelay.rules";
    // Rule files are small; a longer one is read no further.
    static constexpr size_t kMaxFileSize = 64 * 1024;

    // The vendor id of the first rule line that matches ATTR{idVendor} or ATTRS{idVendor}
    // against one to four hex digits in double quotes; 0 when no line does. Comment lines are
    // skipped.
    static uint16_t VendorIdOf(std::string_view ruleText);
    // The vendor id from the rule file at `path`; 0 when it is missing or names none.
    static uint16_t ReadVendorId(const std::string& path = kPath);
};
