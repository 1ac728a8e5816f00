#pragma once
// Binding a Metric Set that observes one process to the process the user chose: the check that turns
// the set and the choice into metrics, the title of the bound set, and the whole road through the
// chooser for the main window.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/metricspicker/MetricPick.h"
#include "core/base/Result.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "metrics/sets/MetricSetBinding.h"

class QWidget;

namespace qv {
class IMetricProvider;
class TaskExecutor;
}  // namespace qv

namespace qv::app {

// The binding and its check live with the Metric Sets, where the AI tools reach them too.
using qv::checkProcessChoice;
using qv::MetricSetBinding;
using qv::processInstanceLabel;

// A set that asks for nothing gives an empty binding at once; otherwise the chooser asks, its entries
// read on the executor.
std::optional<MetricSetBinding> chooseMetricSetBinding(QWidget* parent, const MetricSet& set,
                                                       const std::shared_ptr<IMetricProvider>& provider,
                                                       TaskExecutor* executor);
// The bound set as a pick, with the set's styles moved to the bound metrics; none when the user
// cancelled or the choice was refused.
std::optional<MetricPick> bindMetricSet(QWidget* parent, const MetricSet& set,
                                        const std::shared_ptr<IMetricProvider>& provider,
                                        TaskExecutor* executor);
// The same without asking: the pick for a binding already made.
std::optional<MetricPick> pickOfBinding(const MetricSet& set, const MetricSetBinding& binding);

}  // namespace qv::app
