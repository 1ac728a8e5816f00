/*
 * Measures contrast from the luminance of linearised channels and, where text falls short, blends
 * it towards black or white. readableOn tests each trial blend with contrastRatio, so both use the
 * same measure.
 */
#include "ui/theme/ReadableColour.h"

#include <cmath>

namespace qv::ui {
namespace {

double channelLuminance(int channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& colour) {
  return 0.2126 * channelLuminance(colour.red()) + 0.7152 * channelLuminance(colour.green()) +
         0.0722 * channelLuminance(colour.blue());
}

QColor mixed(const QColor& from, const QColor& to, double share) {
  const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  // The lighter colour goes on top, so the argument order does not matter.
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

QColor readableOn(const QColor& text, const QColor& background, double minimum) {
  if (contrastRatio(text, background) >= minimum) return text;
  // At a luminance of 0.18 black gives 0.23 / 0.05 = 4.6 and white 1.05 / 0.23 = 4.57, so the
  // chosen target can reach the default 4.5.
  const QColor target = relativeLuminance(background) > 0.18 ? QColor(0, 0, 0) : QColor(255, 255, 255);
  // The least mix towards the target that reads; the ratio grows with the share, so halving finds it.
  double low = 0;
  double high = 1;
  for (int step = 0; step < 16; ++step) {
    const double middle = (low + high) / 2;
    if (contrastRatio(mixed(text, target, middle), background) >= minimum) {
      high = middle;
    } else {
      low = middle;
    }
  }
  // high is the smallest share that passed, or 1, the plain target, when none did.
  return mixed(text, target, high);
}

}  // namespace qv::ui
