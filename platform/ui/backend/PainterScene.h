#pragma once
// A picture drawn by the toolkit's painter alone, from primitives placed beforehand, with nothing
// of ours between them and the painter: the least that drawing the same primitives can cost. The
// map's frame benchmarks measure the frame against it, so that a goal reads as a ratio that holds
// from one machine to another.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/WinGdi.h"

namespace plat::backend {

class PainterScene {
public:
    struct Pen {
        COLORREF colour = 0;
        int width = 1;
        // Round ends and joins (a wide pen as CreatePen makes it); else flat ends, mitred joins.
        bool round = false;
        bool dashed = false;
    };

    // A picture of that size (the program's bitmap format), filled with the background by Draw.
    PainterScene(int width, int height, COLORREF background);
    ~PainterScene();
    PainterScene(const PainterScene&) = delete;
    PainterScene& operator=(const PainterScene&) = delete;

    void AddPolyline(const std::vector<POINT>& points, const Pen& pen);
    // Filled by winding, outlined in the pen when there is one.
    void AddPolygon(const std::vector<POINT>& points, COLORREF fill, const Pen* outline);
    // Single pixels in one colour.
    void AddPoints(const std::vector<POINT>& points, COLORREF colour);
    // The text with its cell's top-left at (x, y), in a font of the program's.
    void AddText(int x, int y, const std::string& text, HFONT font, COLORREF colour);
    int Primitives() const;

    // The background, then every primitive in the order it was added.
    void Draw();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace plat::backend
