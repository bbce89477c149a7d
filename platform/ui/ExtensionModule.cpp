/*
 * Joins a loaded library to the picture search: initialisation finds the library's file with
 * dladdr from an address inside it and derives its picture folder. A CDynLinkLibrary adds that
 * folder while it lives, and termination resets the link, which removes the folder again.
 */
#include "platform/ui/ExtensionModule.h"

#include <dlfcn.h>

#include "platform/kernel/DebugOutput.h"
#include "platform/ui/Resources.h"

bool AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, const void* addressInModule, const std::string& name)
{
    Dl_info info{};
    if (!dladdr(addressInModule, &info) || !info.dli_fname || !*info.dli_fname) {
        OutputDebugString("extension library " + name + ": its file cannot be found\n");
        return false;
    }
    state.modulePath = info.dli_fname;
    state.pictureFolder = plat::LibraryPictureFolder(state.modulePath, name);
    state.bInitialized = true;
    return true;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state)
{
    state.link.reset();
    state.bInitialized = false;
}

// The folder is copied, so the destructor removes exactly the string the constructor added.
CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state) : m_pictureFolder(state.pictureFolder)
{
    plat::AddPictureFolder(m_pictureFolder);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    plat::RemovePictureFolder(m_pictureFolder);
}
