#pragma once
// Menu screen 31: delete logs. OK deletes the picked logs from the data folder, first to last,
// and returns to the map. A log that cannot be deleted (the one being written, or a name picked
// twice) ends the deletion there: the pilot is told why and which, the page stays with the logs
// that are left. A deletion that frees the disk lets logging go on after a full disk.
// User-interface thread.
#include <string>

#include "logging/SLogPickPage.h"

class DLogDelete : public SLogPickPage {
public:
    static constexpr unsigned kTemplate = 326;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DLogDelete(CWnd* parent);

    // True when every picked log was deleted (the menus are left then, and the page is gone).
    bool DeleteSelectedLogs();

protected:
    bool OnOk() override { return !DeleteSelectedLogs(); }

private:
    // Whether a name is the log the writer holds open.
    static bool IsLogBeingWritten(const std::string& name);
};
