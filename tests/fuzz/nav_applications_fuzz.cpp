// Any lines as the receiver's answer to the navigation page's application query: the names are
// cut from the line without reading past it, hold no comma or line end, and the page's text is
// made of them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/DNavSysSetup.h"
#include "platform/kernel/Format.h"
#include "tests/fuzz/FuzzRequire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= reply.size()) {
        size_t end = reply.find('\n', start);
        const std::string line = reply.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        start = end == std::string::npos ? reply.size() + 1 : end + 1;
        if (line.find("JAPP") == std::string::npos)
            continue;
        std::string first;
        std::string second;
        DNavSysSetup::ReadApplications(line, first, second);
        for (const std::string* name : {&first, &second}) {
            Require(name->size() <= line.size());
            Require(name->find_first_of(",\r\n") == std::string::npos);
            Require(name->empty() || line.find(*name) != std::string::npos);
        }
        const std::string shown = plat::Format("Applications: %s and %s", first.c_str(), second.c_str());
        Require(shown.size() == 19 + std::strlen(first.c_str()) + std::strlen(second.c_str()));
    }
    return 0;
}
