#pragma once
// A question put to the pilot from code below the window layer (file helpers asking before an
// overwrite or a delete). The window layer installs its message box as the handler; tests
// install an answer hook. Without a handler nothing destructive is agreed to: the answer is
// Cancel where the box offers it, else No.
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// The box types and answers keep their Windows values (MB_YESNO 0x4, MB_YESNOCANCEL 0x3,
// MB_ICONQUESTION 0x20, MB_ICONEXCLAMATION 0x30; IDYES 6, IDNO 7, IDCANCEL 2).
inline constexpr uint32_t kPromptYesNoCancel = 0x3;
inline constexpr uint32_t kPromptYesNo = 0x4;
inline constexpr uint32_t kPromptQuestionIcon = 0x20;
inline constexpr uint32_t kPromptExclamationIcon = 0x30;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kAnswerCancel = 2;

using PromptHandler = std::function<int(const std::string& text, const std::string& caption, uint32_t type)>;
void SetPromptHandler(PromptHandler handler);
int AskUser(const std::string& text, const std::string& caption, uint32_t type);

}  // namespace plat
