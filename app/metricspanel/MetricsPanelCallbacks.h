#pragma once
// What the METRICS panel reaches of the main window. An absent callback makes the action that needs
// it do nothing; an absent panelInterval reads as 1000 ms.

#include <QPoint>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "metrics/definition/MetricDefinition.h"

namespace qv {
class MetricService;
}

namespace qv::app {

struct MetricsPanelCallbacks {
  std::function<MetricService*()> metricService;
  std::function<std::vector<MetricDefinition>()> panelMetrics;
  std::function<std::int64_t()> panelInterval;
  std::function<void(const std::vector<MetricDefinition>&, std::int64_t)> setPanelMetrics;
  std::function<std::u16string()> panelMessage;
  std::function<void()> addCounters;
  std::function<void()> addProcessDiagnostics;
  std::function<void(const std::u16string&, const std::vector<MetricDefinition>&, std::int64_t)>
      openMetricsView;
  // The Metrics Views open in the window: view id and tab caption.
  std::function<std::vector<std::pair<std::uint32_t, std::u16string>>()> openMetricsViews;
  // Into that view; without one, the active or last used Metrics View, else a new one.
  std::function<void(std::optional<std::uint32_t>, const std::vector<MetricDefinition>&)> addToMetricsView;
  std::function<void(std::uint32_t)> setRetention;
  std::function<std::uint8_t()> nameDisplay;
  std::function<void(std::uint8_t)> setNameDisplay;
  std::function<void(const std::u16string&)> showStatus;
  std::function<void(const std::u16string& text, const std::u16string& what)> copyText;
  // Shows a popup at a screen point and returns the chosen action's id (0 none); tests answer here.
  std::function<int(class QMenu&, QPoint)> menuRunner;
};

}  // namespace qv::app
