// A file dialog's filter is read from a settings file that may have been edited by hand, and
// path texts come from the same places: any bytes must split into description and pattern pairs
// that stay inside the text, and any path must split into parts that give the text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kernel/SplitPath.h"
#include "platform/ui/CFileDialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string filter = text;
    for (char& c : filter)
        if (c == '|')
            c = '\0';
    size_t used = 0;
    for (const auto& [description, pattern] : CFileDialog::ParseFilter(filter)) {
        if (description.empty() || pattern.empty() || description.find('\0') != std::string::npos ||
            pattern.find('\0') != std::string::npos)
            std::abort();
        used += description.size() + pattern.size() + 2;
    }
    if (used > filter.size() + 1)
        std::abort();

    const plat::PathParts parts = plat::SplitPath(text);
    if (parts.drive + parts.dir + parts.fname + parts.ext != text || parts.drive.size() > 2 ||
        parts.fname.find_first_of("\\/") != std::string::npos || parts.ext.find_first_of("\\/") != std::string::npos)
        std::abort();
    return 0;
}
