#pragma once
// A small line figure of the map (the north arrow, the prescription-map arrow, the wind arrow):
// points in figure units, scaled, turned and moved to a pixel offset, then drawn with the
// current pen. The pixel points are worked out again only when the points, the scale, the angle
// or the offset change, so a figure that stands still costs nothing per frame.
//
// Threads: a figure belongs to the thread that draws it (the map's draw thread).
#include <cstdint>
#include <memory>

#include "platform/kernel/WinDef.h"

class CDC;

class SFigure {
public:
    // A point with this x (and y) lifts the pen: the next point starts a new stroke.
    static constexpr int32_t kPenUp = -9999;

    SFigure() = default;
    // Sets the points, the scale, the angle and the offset, in that order.
    SFigure(const POINT* points, int count, double scale, double angle, int x, int y);
    virtual ~SFigure() = default;
    SFigure(const SFigure&) = delete;
    SFigure& operator=(const SFigure&) = delete;

    // Copies the points; a figure without memory for them (or given none) has no points.
    void SetPoints(const POINT* points, int count);
    // Each stores its value and works the points out again only when it changed.
    void SetScale(double scale);
    // Degrees; a positive angle turns the figure anticlockwise on the screen.
    void SetAngle(double degrees);
    void SetOffset(int x, int y);
    void SetAngleAndOffset(double degrees, POINT offset);

    // The strokes with the pen selected into dc.
    void Draw(CDC* dc) const;

    int GetCount() const { return m_count; }
    // Pixel point i; (kPenUp, kPenUp) for a pen-up marker and outside the figure.
    POINT GetPixelPoint(int i) const;
    double GetScale() const { return m_scale; }
    double GetAngle() const { return m_angle; }
    POINT GetOffset() const { return POINT{m_offsetX, m_offsetY}; }
    // How often the pixel points were worked out: the figure's cost on the draw thread.
    int GetRecomputeCount() const { return m_recomputes; }

private:
    void Recompute();

    int m_count = 0;
    std::unique_ptr<POINT[]> m_points;
    std::unique_ptr<POINT[]> m_pixels;
    double m_scale = 1.0;
    double m_angle = 0.0;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    double m_sin = 0.0;
    double m_cos = 1.0;
    int m_recomputes = 0;
};
