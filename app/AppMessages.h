#pragma once
// The eight window messages by which the program's subsystems tell each other about events
// (notices for the main frame, the log, the pattern-rotation popup, the map's cell count),
// registered by name so that every window agrees on their ids; and each source file's small
// table of message kinds.
//
// Start-up order: include this header in a source file before the file defines any global
// object. The file's static initialiser then registers the eight ids first (RegisterAppMessages,
// in the table order), builds its message-kind table, and builds the file's own globals after
// them in declaration order; at exit they are destroyed in the reverse order of their building.
// Function-local statics are built at first use. The registry behind the ids needs nothing else
// to exist, so any file's initialiser may run first.
#include <map>
#include <string>

// The names, in registration order.
inline constexpr const char* kAppMessageNames[8] = {
    "ID_RP_DLG-{DE01AAA3-2512-4b69-B428-8B04755A30CC}",
    "ID_RP_SWATH_DLG-{2AB6036C-A531-42b2-B4D2-348C01F4369F}",
    "ID_RP_OPS_DLG-{52A1DBE5-B69A-424e-B7E2-012AC407742B}",
    "ID_PU_DLG-{8ED790D1-EE4E-48ba-9E7A-ECE29D45B04C}",
    "ID_KILL_KP-{AE5D322A-70ED-4c4e-A9E9-0F97353B687B}",
    "ID_LOG-{BB1F66F5-14E3-4af6-B319-EF97307727D3}",
    "ID_CPA_PTTN-{6B681523-AA44-4efe-A40C-7BFCD1CE914F}",
    "ID_CELL_CNT-{5C7DCA44-09CF-4de3-871A-5D8F56319A7F}",
};

// Registers the eight names in table order and stores each id; the same id in every file.
void RegisterAppMessages(unsigned& rpDlg, unsigned& rpSwathDlg, unsigned& rpOpsDlg, unsigned& puDlg, unsigned& killKp,
                         unsigned& log, unsigned& cpaPttn, unsigned& cellCnt);

namespace {

// This file's copies of the ids. lParam is always 0 with them.
unsigned ID_RP_DLG = 0;        // pattern-rotation popup: the SET key
unsigned ID_RP_SWATH_DLG = 0;  // pattern-rotation popup: swath settings changed
unsigned ID_RP_OPS_DLG = 0;    // pattern-rotation popup: the PATTERN key
unsigned ID_PU_DLG = 0;        // main frame: a timed notice, wParam picks it
unsigned ID_KILL_KP = 0;       // handled by nobody
unsigned ID_LOG = 0;           // main frame: a log notice
unsigned ID_CPA_PTTN = 0;      // map view: reload the last pattern
unsigned ID_CELL_CNT = 0;      // main frame: the coverage cell count warning

[[maybe_unused]] const bool s_appMessagesRegistered =
    (RegisterAppMessages(ID_RP_DLG, ID_RP_SWATH_DLG, ID_RP_OPS_DLG, ID_PU_DLG, ID_KILL_KP, ID_LOG, ID_CPA_PTTN,
                         ID_CELL_CNT),
     true);

// Message kinds by name; only the telemetry scheduler's file fills its copy.
[[maybe_unused]] std::map<std::string, int> PerFileMessageKinds;

}  // namespace
