/*
 * Turns a Metric Set and the process chosen for it into a MetricPick. bindMetricSet first asks for
 * the binding and then builds the pick from it; either step may give none, and its caller sees one
 * and the same outcome.
 */
#include "app/metricspicker/MetricSetBinding.h"

#include "app/metricspicker/CMetricChooseDlg.h"
#include "core/base/Format.h"
#include "metrics/definition/ProcessNames.h"

namespace qv::app {

std::optional<MetricSetBinding> chooseMetricSetBinding(QWidget* parent, const MetricSet& set,
                                                       const std::shared_ptr<IMetricProvider>& provider,
                                                       TaskExecutor* executor) {
  if (set.binding == 0) return MetricSetBinding{};
  CMetricChooseDlg dialog(set, provider, executor, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.binding();
}

std::optional<MetricPick> pickOfBinding(const MetricSet& set, const MetricSetBinding& binding) {
  auto metrics = checkProcessChoice(set, binding);
  // A refused choice and one that leaves no metrics both end here, so a returned pick holds at
  // least one metric.
  if (!metrics || metrics->empty()) return std::nullopt;
  MetricPick pick;
  pick.title = processInstanceLabel(set, binding);
  // The styles are remapped before the move below empties the local list.
  pick.styles = set.styles.remap(set.metrics, *metrics);
  pick.metrics = std::move(*metrics);
  pick.origin.setId = set.id;
  pick.origin.builtIn = set.builtin;
  // The origin gets its own copy, so it starts equal to the pick.
  pick.origin.metrics = pick.metrics;
  pick.origin.styles = pick.styles;
  return pick;
}

std::optional<MetricPick> bindMetricSet(QWidget* parent, const MetricSet& set,
                                        const std::shared_ptr<IMetricProvider>& provider,
                                        TaskExecutor* executor) {
  const std::optional<MetricSetBinding> binding = chooseMetricSetBinding(parent, set, provider, executor);
  if (!binding) return std::nullopt;
  return pickOfBinding(set, *binding);
}

}  // namespace qv::app
