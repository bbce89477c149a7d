#pragma once
// A library with dialogs and pictures of its own (cv_util1) joins the program's resource search
// when the process loads it, as the framework's extension libraries do: its dialog templates
// register themselves from its static initialisers, and the folder of its pictures, found from
// the library's own file, is added to the picture folders for as long as it stays loaded.
#include <memory>
#include <string>

class CDynLinkLibrary;

struct AFX_EXTENSION_MODULE {
    bool bInitialized = false;
    std::string modulePath;     // the library's file (native)
    std::string pictureFolder;  // its pictures: resources/pictures/<name>
    std::unique_ptr<CDynLinkLibrary> link;
};

// Finds the library that holds addressInModule and the folder of its pictures (named after
// `name`). False when the library's file cannot be found.
bool AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, const void* addressInModule, const std::string& name);
// Undoes the link: the library's pictures leave the search.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state);

// The library's place in the resource search; made once the module is initialised, kept by it.
class CDynLinkLibrary {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state);
    ~CDynLinkLibrary();
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

private:
    std::string m_pictureFolder;
};
