#pragma once
// The small history graph beside a row of the System view: a baseline and the samples as one line,
// the newest at the right edge, a full history spanning the width.

#include <QColor>
#include <QPoint>
#include <QRect>

#include <vector>

class QPainter;

namespace qv {
class SampleRing;
}

namespace qv::app {

// The points of the history's line in `rect` for `scale` (the value drawn at the top); none when the
// rectangle is too small, the history holds fewer than two samples or the scale is not above 0.
std::vector<QPoint> sparklinePoints(const QRect& rect, const SampleRing& history, double scale);

// Nothing when the rectangle is 7 px wide or less, or 3 px high or less.
void drawSparkline(QPainter& painter, const QRect& rect, const SampleRing& history, double scale,
                   const QColor& lineColour, const QColor& baselineColour, int penWidth);

}  // namespace qv::app
