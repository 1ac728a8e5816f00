#pragma once
// Where a scroll-bar action takes a view that scrolls by its own steps: a line or a page either way,
// the ends, or the slider's own position; clamped to 0..maximum.

#include <QAbstractSlider>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace qv::ui {

inline std::optional<std::int64_t> scrollActionTarget(int action, std::int64_t current, std::int64_t line,
                                                      std::int64_t page, std::int64_t slider,
                                                      std::int64_t maximum) {
  std::int64_t target = current;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      target = current - line;
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      target = current + line;
      break;
    case QAbstractSlider::SliderPageStepSub:
      target = current - page;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      target = current + page;
      break;
    case QAbstractSlider::SliderToMinimum:
      target = 0;
      break;
    case QAbstractSlider::SliderToMaximum:
      target = maximum;
      break;
    case QAbstractSlider::SliderMove:
      target = slider;
      break;
    default:
      return std::nullopt;
  }
  return std::clamp<std::int64_t>(target, 0, std::max<std::int64_t>(0, maximum));
}

}  // namespace qv::ui
