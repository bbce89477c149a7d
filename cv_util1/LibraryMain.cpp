// The library joins the host program's resource search when the process loads it: its dialog
// templates register themselves from their own files, and here its pictures (the keyboard's
// and the file chooser's button faces) are found beside it and added to the picture folders,
// until the process unloads it.
#include "platform/kernel/DebugOutput.h"
#include "platform/ui/ExtensionModule.h"

namespace {

AFX_EXTENSION_MODULE g_cvUtil1Module;

struct ProcessAttach {
    ProcessAttach()
    {
        if (!AfxInitExtensionModule(g_cvUtil1Module, &g_cvUtil1Module, "cv_util1")) {
            OutputDebugString("cv_util1: the library's pictures are not available\n");
            return;
        }
        g_cvUtil1Module.link = std::make_unique<CDynLinkLibrary>(g_cvUtil1Module);
    }
    ~ProcessAttach() { AfxTermExtensionModule(g_cvUtil1Module); }
    ProcessAttach(const ProcessAttach&) = delete;
    ProcessAttach& operator=(const ProcessAttach&) = delete;
};

const ProcessAttach s_attach;

}  // namespace
