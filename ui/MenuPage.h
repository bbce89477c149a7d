#pragma once
// The plain menu page: the layout a setup page has until its own controls are laid out, with
// its title and the BACK and EXIT buttons (and their hints) that take the pilot back a screen
// or out to the map through the menu navigator. User-interface thread.
#include <string>

#include "platform/ui/Resources.h"
#include "platform/ui/WinUser.h"

class CBitmap;
class CWnd;
class SVLDialog;

// Menu pages measure 420 x 281 dialog units.
plat::DialogTemplate MenuPageTemplate(const std::string& title);

// Creates the page's window over parent (the main window when null) and shows it. False when
// the window could not be made.
bool OpenMenuPage(SVLDialog& page, CWnd* parent, const std::string& title);
// The same with a layout of its own (MenuPageTemplate and the page's controls).
bool OpenMenuPage(SVLDialog& page, CWnd* parent, const plat::DialogTemplate& layout);

// The keypad on a plain page: CLEAR goes back a screen, EXIT leaves the menus. 0 when consumed,
// else the key.
int MenuPageKey(int key);

// The BACK and EXIT buttons; true when the command was one of them.
bool MenuPageCommand(WPARAM wParam);

// The SELECT and CANCEL buttons of the list pages: the ENTER and EXIT faces of the document's
// scheme, loaded into the pictures the page keeps.
void SetSelectCancelPictures(CWnd& select, CBitmap& selectPicture, CWnd& cancel, CBitmap& cancelPicture);
