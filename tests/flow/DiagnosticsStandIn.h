#pragma once
// A stand-in for the controller diagnostics page with the fields the flow controller writes
// into it: the spray-off packet (1610), the received sentence (1580) and the upload's progress
// (1581). It deletes itself with its window.
#include "flow/CFlowControl.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WinUser.h"
#include "ui/SVLDialog.h"

class DiagnosticsStandIn : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 0x7E10;

    DiagnosticsStandIn() : SVLDialog(kTemplate, nullptr, nullptr) { Create(kTemplate, nullptr); }

    static plat::DialogTemplate Layout()
    {
        plat::DialogTemplate t;
        t.id = kTemplate;
        t.style = WS_POPUP | WS_VISIBLE;
        t.cx = 200;
        t.cy = 100;
        t.items.push_back({CFlowControl::kSprayOffField, "STATIC", "", WS_VISIBLE, 10, 10, 180, 12});
        t.items.push_back({CFlowControl::kReceivedSentenceField, "STATIC", "", WS_VISIBLE, 10, 30, 180, 12});
        t.items.push_back({CFlowControl::kUploadProgressField, "STATIC", "", WS_VISIBLE, 10, 50, 180, 12});
        return t;
    }
};

inline const plat::DialogTemplateRegistrar g_diagnosticsStandIn{DiagnosticsStandIn::Layout()};
