#pragma once
// The information panel in the left pane beside the map: speed, area, volumes and the pilot's
// data fields. The class itself comes with the panel; the dialogs need only to find it.

class CInfoView;

// The information panel; null until it exists.
extern CInfoView* g_pInfoView;

// The current document's information panel; null when there is none.
CInfoView* FindInfoView();
