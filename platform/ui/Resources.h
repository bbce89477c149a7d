#pragma once
// The program's resources as the window layer finds them: dialog templates, accelerator
// tables and tool bars registered from code by id, and pictures read as PNG files from
// resources/pictures/. Registration works from static initialisers, before anything else
// exists; a library (cv_util1) registers its own resources the same way when it is loaded.
#include <string>
#include <vector>

#include "platform/ui/WinUser.h"

namespace plat {

// One control of a dialog template. Place and size in dialog units.
struct DialogItemTemplate {
    int id = IDC_STATIC;
    std::string className;  // "BUTTON", "STATIC", "EDIT", "LISTBOX", "COMBOBOX", ...
    std::string text;       // UTF-8; "\n" breaks lines
    uint32_t style = WS_VISIBLE;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    uint32_t exStyle = 0;
};

// A dialog: its client area in dialog units and its controls in tab order.
struct DialogTemplate {
    unsigned id = 0;
    uint32_t style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    uint32_t exStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::string caption;
    std::string fontFace = "Tahoma";
    int fontPoints = 8;
    std::vector<DialogItemTemplate> items;
};

// Dialog units to pixels with the base units fixed at 6 x 13, whatever font stands in for the
// template's: a layout never depends on a substitute font.
constexpr int kDialogBaseX = 6;
constexpr int kDialogBaseY = 13;
int DialogUnitsToPixelsX(int dlu);
int DialogUnitsToPixelsY(int dlu);

// The template id of every message box (MessageBox), for answers in tests.
constexpr unsigned kMessageBoxTemplate = 0xFFF0;

// A later registration of the same id replaces the earlier one.
void RegisterDialogTemplate(DialogTemplate dialogTemplate);
const DialogTemplate* FindDialogTemplate(unsigned id);

void RegisterAcceleratorTable(unsigned id, std::vector<ACCEL> entries);

// A tool bar: its buttons' commands in order (0 for a separator) and the size of one button.
// The faces are the picture of the same id, one button wide each, side by side in that order
// (separators take none).
struct ToolBarTemplate {
    unsigned id = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
    std::vector<unsigned> commands;
};
void RegisterToolBar(ToolBarTemplate toolBar);
const ToolBarTemplate* FindToolBar(unsigned id);

// Registers at static initialisation: `static const plat::DialogTemplateRegistrar r{{...}};`
struct DialogTemplateRegistrar {
    explicit DialogTemplateRegistrar(DialogTemplate t) { RegisterDialogTemplate(std::move(t)); }
};
struct ToolBarRegistrar {
    explicit ToolBarRegistrar(ToolBarTemplate t) { RegisterToolBar(std::move(t)); }
};
struct AcceleratorTableRegistrar {
    AcceleratorTableRegistrar(unsigned id, std::vector<ACCEL> entries) { RegisterAcceleratorTable(id, std::move(entries)); }
};

// Folders searched for "<name>.png" and "<id>.png", in order. The first is the program's own:
// $VELMORA_RESOURCE_DIR/pictures, else the resources/pictures folder found beside the program
// or above it (the build tree).
std::vector<std::string> PictureFolders();
std::string DefaultPictureFolder();
void AddPictureFolder(const std::string& folder);
void RemovePictureFolder(const std::string& folder);
// The picture folder of a library's own pictures, "pictures/<name>" under
// $VELMORA_RESOURCE_DIR, else under the resources folder found beside the library or above it.
std::string LibraryPictureFolder(const std::string& nativeLibraryPath, const std::string& name);
void SetPictureFoldersForTests(std::vector<std::string> folders);

}  // namespace plat
