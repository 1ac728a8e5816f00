/*
 * Turns a lane's value range into an axis whose bottom, top and grid lines are whole multiples of
 * one round step. The bottom is never above zero, and missing or non-finite values fall back to a
 * default range.
 */
#include "app/views/metrics/MetricValueAxis.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/time/TimeValue.h"

namespace qv::app {

double niceStep(double x) {
  if (!(x > 0) || !std::isfinite(x)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(x)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m >= x / power) return m * power;
  return 10 * power;
}

MetricAxis metricValueAxis(MetricUnit unit, double lo, double hi, bool hasData, bool fit, int steps) {
  const double unitTop = unit == MetricUnit::Percent ? 100 : 1;
  if (!hasData || !std::isfinite(lo) || !std::isfinite(hi)) {
    lo = 0;
    hi = unitTop;
  }
  if (unit == MetricUnit::Percent && !fit) hi = std::max(hi, 100.0);
  const double b0 = std::min(0.0, lo);
  if (b0 >= hi) hi = b0 != 0 ? b0 + 0.25 * std::fabs(b0) : 1;
  double scale = 1;
  if (unit == MetricUnit::Bytes || unit == MetricUnit::BytesPerSecond)
    while (std::max(std::fabs(b0), std::fabs(hi)) / scale >= 1024 && scale < 1099511627776.0) scale *= 1024;
  // Three million bytes in 4 steps: scale ends at 1048576, so 2.86 / 4 = 0.72 rounds up to 1, a
  // step of 1048576 with the top at three of them.
  double step = niceStep((hi - b0) / scale / std::max(steps, 2)) * scale;
  if (unit == MetricUnit::Count && step < 1) step = 1;
  MetricAxis axis;
  axis.step = step;
  axis.bottom = std::floor(b0 / step) * step;
  axis.top = std::ceil(hi / step) * step;
  if (!(axis.top > axis.bottom)) axis.top = axis.bottom + step;
  for (double v = axis.bottom; v <= axis.top + step * 1e-9; v += step)
    axis.grid.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
  return axis;
}

}  // namespace qv::app
