#include "ui/fonts/GutterLayout.h"

#include <algorithm>
#include <cmath>

namespace qv::app {
namespace {

constexpr float kGutterScale = 0.92f;
constexpr std::uint64_t kMinReservedNumber = 9999;
constexpr int kTimeCharacters = 12;  // hh:mm:ss.mmm

int decimalDigits(std::uint64_t n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

GutterLayout gutterLayout(const ViewMetrics& metrics, bool showNumbers, bool showTimes,
                          std::uint64_t maxLineNumber) {
  const float d = metrics.charWidth * kGutterScale;
  GutterLayout layout{showNumbers, showTimes};
  if (showNumbers)
    layout.numbersWidth =
        std::ceil(static_cast<float>(decimalDigits(std::max(maxLineNumber, kMinReservedNumber))) * d + d);
  if (showTimes) layout.timesWidth = std::ceil(kTimeCharacters * d + d);
  if (showNumbers || showTimes) layout.totalWidth = layout.numbersWidth + layout.timesWidth + d;
  return layout;
}

}  // namespace qv::app
