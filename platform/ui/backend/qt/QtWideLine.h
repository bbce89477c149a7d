#pragma once
// Wide solid lines with flat ends stepped straight into a bitmap, pixel for pixel as the
// toolkit's raster engine draws them: a polyline through its stroke outline (mitred joins,
// limited as the toolkit limits them) filled by its scan rules, a single line by its own line
// rule. The map draws hundreds of 2-pixel field outlines every frame; the toolkit's general
// stroker costs many times the pixels it sets.
#include <QImage>
#include <QPoint>
#include <QRect>

namespace plat::qt {

// The points (device pixels) as one open polyline of the width with mitred joins, set in the
// colour within the clip. Closed figures are drawn open, with flat ends where they meet, as the
// toolkit draws a polyline. False, having set nothing, when a point lies a million pixels or more
// away: the caller leaves such a line to the toolkit.
bool StepWidePolyline(QImage& image, const QRect& clip, const QPoint* points, int count, int width, QRgb colour);
// One line of the width from a to b (device pixels). False, having set nothing, when an end lies
// outside the clip: the toolkit cuts such a line first, and the caller leaves it to the toolkit.
bool StepWideLine(QImage& image, const QRect& clip, QPoint a, QPoint b, int width, QRgb colour);

}  // namespace plat::qt
