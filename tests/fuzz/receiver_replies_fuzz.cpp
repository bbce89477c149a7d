// Any lines as the receiver's replies to the commands that configure it: each command's reply
// check takes them without crashing or reading past the line, and a command is answered only by
// a line that holds the receiver's "$>" prompt.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "devices/CGPSAppComm.h"
#include "devices/CGPSBaudComm.h"
#include "devices/CGPSCommand.h"
#include "devices/CGPSSaveComm.h"

namespace {

// A command whose reply state the target may ask.
template <typename Command>
struct Asked : Command {
    using Command::Command;
    using CGPSCommand::IsReplied;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Asked<CGPSCommand> plain(nullptr, "$JASC,GPGGA,1", 1000);
    Asked<CGPSBaudComm> baud(nullptr, "$JBAUD,57600", 1000, 57600, true);
    Asked<CGPSBaudComm> otherPort(nullptr, "$JBAUD,19200", 1000, 19200, false);
    Asked<CGPSSaveComm> save(nullptr, 1000);
    Asked<CGPSAppComm> application(nullptr, "$JAPP", 1000);
    CGPSCommand* const commands[] = {&plain, &baud, &otherPort, &save, &application};
    bool prompted = false;
    std::string line;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\n' && data[i] != '\0') {
            line += static_cast<char>(data[i]);
            continue;
        }
        prompted = prompted || line.find("$>") != std::string::npos;
        for (CGPSCommand* command : commands)
            command->CheckReply(line.c_str());
        line.clear();
    }
    for (const bool replied : {plain.IsReplied(), baud.IsReplied(), otherPort.IsReplied(), save.IsReplied(),
                               application.IsReplied()})
        if (replied && !prompted)
            std::abort();
    return 0;
}
