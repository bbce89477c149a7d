#pragma once
// A test's answers to the modal dialogs the code under test opens, in order: each dialog that
// shows runs the next step queued for its template (touches, checks, EndDialog). A dialog with
// no step left is ended as nobody's answer ends it and fails the test with its caption and, for a
// message box, its text, so no run waits for a person. The texts of the message boxes are kept
// in the order they were shown.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/CDialog.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"

class ModalScript {
public:
    using Step = std::function<void(CDialog&)>;

    ModalScript()
    {
        plat::testing::OnModal([this](CDialog& dialog) { Run(dialog); });
    }
    ~ModalScript() { plat::testing::OnModal(nullptr); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void Then(unsigned templateId, Step step) { m_steps[templateId].push_back(std::move(step)); }
    // A message box answered by a touch on its button.
    void ThenBoxAnswers(int button)
    {
        Then(plat::kMessageBoxTemplate,
             [button](CDialog& box) { plat::testing::Touch(plat::testing::CenterOf(box.GetDlgItem(button)->m_hWnd)); });
    }
    bool AllStepsTaken() const
    {
        for (const auto& [id, steps] : m_steps)
            if (!steps.empty())
                return false;
        return true;
    }

    std::vector<std::string> boxes;

private:
    void Run(CDialog& dialog)
    {
        if (dialog.m_nIDTemplate == plat::kMessageBoxTemplate)
            boxes.push_back(dialog.GetDlgItemText(IDC_STATIC));
        auto& steps = m_steps[dialog.m_nIDTemplate];
        if (steps.empty()) {
            plat::testing::EndUnanswered(dialog);
            return;
        }
        Step step = std::move(steps.front());
        steps.pop_front();
        step(dialog);
    }

    std::map<unsigned, std::deque<Step>> m_steps;
};
