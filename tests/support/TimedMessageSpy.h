#pragma once
// What the timed messages showed while a test ran: for each one the text of its panel, the
// panel's size, the colours on the screen within it and how long it was to stand. The wait
// itself is not slept. Needs the window layer started (plat::testing::StartUi).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/CRect.h"
#include "platform/ui/CWnd.h"
#include "tests/support/SavedWindow.h"
#include "ui/SMsgBox.h"
#include "ui/TimedMessage.h"

class TimedMessageSpy {
public:
    struct Shown {
        std::string text;  // without the line breaks that centre it in the panel's height
        uint32_t ms = 0;
        CSize size{0, 0};
        COLORREF ground = CLR_INVALID;    // just inside the panel's top edge
        std::map<COLORREF, int> colours;  // how many pixels of the panel have each colour

        int Pixels(COLORREF colour) const
        {
            const auto it = colours.find(colour);
            return it == colours.end() ? 0 : it->second;
        }
    };

    // name: the pictures of the screen are saved under it.
    explicit TimedMessageSpy(std::string name) : m_name(std::move(name))
    {
        m_before = SetTimedMessageWait([this](uint32_t ms) { Record(ms); });
    }
    ~TimedMessageSpy() { SetTimedMessageWait(std::move(m_before)); }
    TimedMessageSpy(const TimedMessageSpy&) = delete;
    TimedMessageSpy& operator=(const TimedMessageSpy&) = delete;

    const std::vector<Shown>& shown() const { return m_shown; }

    // The size of a panel with the text, fitted to it or as the panel comes.
    static CSize PanelSize(const std::string& text, bool fit)
    {
        SMsgBox panel(text, RGB(0, 0, 0), RGB(255, 255, 255), nullptr, nullptr);
        if (fit)
            panel.FitToText();
        CRect r;
        panel.GetWindowRect(&r);
        return r.Size();
    }

private:
    void Record(uint32_t ms)
    {
        Shown s;
        s.ms = ms;
        if (auto* panel = dynamic_cast<SMsgBox*>(CWnd::FromHandlePermanent(::GetTopWindow(nullptr)))) {
            s.text = panel->GetDlgItem(SMsgBox::kText)->GetWindowText();
            s.text.erase(0, s.text.find_first_not_of("\r\n"));
            CRect r;
            panel->GetWindowRect(&r);
            s.size = r.Size();
            SavedWindow screen(SavedWindow::ScreenAsIs{}, m_name + "_" + std::to_string(m_shown.size()));
            if (screen.ok()) {
                s.ground = screen.At(r.left + r.Width() / 2, r.top + 3);
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x)
                        ++s.colours[screen.At(x, y)];
            }
        }
        m_shown.push_back(std::move(s));
    }

    std::string m_name;
    std::vector<Shown> m_shown;
    std::function<void(uint32_t)> m_before;
};
