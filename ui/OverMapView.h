#pragma once
// Where the on-screen keypads and the calculator stand: at the right of the map view, reaching a
// little above its top, so the map's centre stays in sight beside them. User-interface thread.
class CWnd;

// Moves box to the top of the z-order, its size kept: its right edge rightGap pixels left of the
// map view's (the fallback's window when there is no map view; nothing without either), but x
// at least minX; its top above pixels above the view's top, but never above the screen's top
// edge, where the caption would be out of reach.
void PlaceOverMapView(CWnd& box, CWnd* fallback, int rightGap, int minX, int above);
