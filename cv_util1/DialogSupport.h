#pragma once
// What the library's touch-screen dialogs share (not exported): the path length the platform
// refuses, the host application's profile, and the pictures on their image buttons.
#include <cstddef>
#include <string>

class CBitmap;
class CWnd;

namespace cvutil {

// Paths, names and patterns of this many characters or more are refused.
constexpr size_t kMaxPathChars = 260;

// The host application's profile (its settings file): "" and false without an application.
std::string GetHostProfileString(const std::string& section, const std::string& key);
bool WriteHostProfileString(const std::string& section, const std::string& key, const std::string& value);

// Loads the library's picture `pictureId` into `bitmap` and shows it on the dialog's button.
void SetButtonPicture(CWnd& dialog, int buttonId, CBitmap& bitmap, unsigned pictureId);

}  // namespace cvutil
