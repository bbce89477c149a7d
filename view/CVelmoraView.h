#pragma once
// The moving-map view beside the information panel: the window the pilot flies by, which the
// dialogs find as their owner and hand the keypad focus back to. The class itself comes with the
// map view; the dialogs need only to find it.

class CVelmoraView;

// The map view; null until it exists. Every dialog refreshes it as it opens.
extern CVelmoraView* g_pView;

// The current document's map view; null when there is no main window or no document.
CVelmoraView* FindMapView();
