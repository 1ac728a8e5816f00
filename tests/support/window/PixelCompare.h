#pragma once
// Two renderings of one scene compared pixel by pixel: how much ink each holds and where they differ.

#include <QImage>

namespace qv::test {

struct PixelCompare {
  int oursInk = 0;  // pixels of ours that are not paper
  int qtsInk = 0;   // pixels of Qt's own rendering that are not paper
  int differing = 0;
};

inline PixelCompare comparePixels(const QImage& ours, const QImage& qts, QRgb paper) {
  PixelCompare result;
  for (int y = 0; y < qts.height(); ++y)
    for (int x = 0; x < qts.width(); ++x) {
      const QRgb a = ours.pixel(x, y);
      const QRgb b = qts.pixel(x, y);
      if (a != paper) ++result.oursInk;
      if (b != paper) ++result.qtsInk;
      if (a != b) ++result.differing;
    }
  return result;
}

}  // namespace qv::test
