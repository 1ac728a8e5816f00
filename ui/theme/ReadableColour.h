#pragma once
// Text colours that stay readable on their background: a theme colour meant for a state (success,
// warning, error) can fall short of the contrast small text needs on a given surface.

#include <QColor>

namespace qv::ui {

// The contrast ratio of two colours' relative luminances, from 1 (equal) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// `text` itself when it already reaches `minimum` on `background`; otherwise the nearest colour of the
// same hue moved towards black (on a light background) or white (on a dark one) that does.
QColor readableOn(const QColor& text, const QColor& background, double minimum = 4.5);

}  // namespace qv::ui
