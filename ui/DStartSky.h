#pragma once
// The start-up window: a sky picture, the program's title and one status line that the
// start-up sequence (and what it calls: the receiver bring-up, the job reader) writes as the
// program comes up. It is shown without taking the activation and lives until the start-up
// deletes it. User-interface thread.
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CStatic.h"

class DStartSky : public CDialog {
public:
    static constexpr unsigned kTemplate = 570;
    static constexpr int kTitle = 1784;
    static constexpr int kPicture = 1785;
    static constexpr int kStatus = 1453;

    // Makes the window and shows it without activating it.
    explicit DStartSky(CWnd* parent);

    // The status line becomes text followed by the greeting of the pilot, drawn at once: the
    // start-up runs no message loop while it works.
    void SetStatusText(const std::string& text);

    bool OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CStatic m_title;
    CBitmap m_picture;
    CStatic m_status;
};
