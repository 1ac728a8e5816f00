/*
 * Works out what removing metrics would do and puts it into words, changing nothing itself.
 * planMetricRemoval sorts the requested keys into a plan by comparing each series' consumers with
 * the panel's own list, and the two text functions read that plan, one for the result message and
 * one for the menu item. stoppedMetricKeys separately picks out the series that nobody collects.
 */
#include "app/metricspanel/MetricRemoval.h"

#include <algorithm>

#include "core/base/Format.h"

namespace qv::app {
namespace {

// Has to equal the consumer name the series carry for the panel; otherwise the panel counts as
// another collector and its own metrics land in stay.
constexpr char16_t kPanelConsumerName[] = u"METRICS panel";

void addOnce(std::vector<std::u16string>& list, const std::u16string& text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

bool contains(const std::vector<std::u16string>& list, const std::u16string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool onList(const std::vector<MetricDefinition>& ownList, const std::u16string& key) {
  return std::any_of(ownList.begin(), ownList.end(),
                     [&](const MetricDefinition& metric) { return metric.key == key; });
}

}  // namespace

MetricRemovalPlan planMetricRemoval(const std::vector<MetricSeriesInfo>& series,
                                    const std::vector<MetricDefinition>& ownList,
                                    const std::vector<std::u16string>& keys) {
  MetricRemovalPlan plan;
  for (const std::u16string& key : keys) {
    // Independent of the sorting below: a key on the panel's list that a monitor also collects
    // ends up in both fromPanelList and stay.
    if (onList(ownList, key)) addOnce(plan.fromPanelList, key);
    const auto found = std::find_if(series.begin(), series.end(),
                                    [&](const MetricSeriesInfo& info) { return info.definition.key == key; });
    // Without a series there is nothing to discard, but the key may already be in fromPanelList.
    if (found == series.end()) continue;
    std::vector<std::u16string> others;
    for (const std::u16string& consumer : found->consumers)
      if (consumer != kPanelConsumerName) others.push_back(consumer);
    if (others.empty()) {
      addOnce(plan.discard, key);
      continue;
    }
    addOnce(plan.stay, key);
    for (const std::u16string& name : others) addOnce(plan.keptFor, name);
  }
  return plan;
}

std::vector<std::u16string> stoppedMetricKeys(const std::vector<MetricSeriesInfo>& series,
                                              const std::vector<MetricDefinition>& ownList) {
  std::vector<std::u16string> keys;
  for (const MetricSeriesInfo& info : series)
    if (info.consumers.empty() && info.intervalMs == 0 && !onList(ownList, info.definition.key))
      keys.push_back(info.definition.key);
  return keys;
}

std::u16string metricRemovalText(const MetricRemovalPlan& plan) {
  std::vector<std::u16string> removed = plan.discard;
  // Adds listed keys that had no series; those in discard are already counted, and those in stay
  // are still collected.
  for (const std::u16string& key : plan.fromPanelList)
    if (!contains(plan.discard, key) && !contains(plan.stay, key)) removed.push_back(key);
  std::u16string text;
  if (!removed.empty())
    text = format(u"Removed {} metric{}.", removed.size(), removed.size() == 1 ? u"" : u"s");
  if (plan.stay.empty()) return text;
  std::u16string names;
  for (std::size_t i = 0; i < plan.keptFor.size() && i < 3; ++i)
    names += (i == 0 ? u"" : u", ") + plan.keptFor[i];
  // Five collectors give three names and "and 2 more".
  if (plan.keptFor.size() > 3) names += format(u" and {} more", plan.keptFor.size() - 3);
  const bool one = plan.stay.size() == 1;
  text += format(u"{}{} stay{} - collected for {} (remove {} there).", text.empty() ? u"" : u" ",
                 plan.stay.size(), one ? u"s" : u"", names, one ? u"it" : u"them");
  return text;
}

std::u16string metricRemoveItemText(const MetricRemovalPlan& plan, std::size_t selected) {
  // Only when nothing in the selection can be removed; it names just the first collector.
  if (selected > 0 && plan.fromPanelList.empty() && plan.discard.empty() && !plan.keptFor.empty())
    return u"&Remove - collected for " + plan.keptFor.front() + u" (remove it there)";
  return selected >= 2 ? format(u"&Remove {} Metrics\tDelete", selected)
                       : std::u16string(u"&Remove Metric\tDelete");
}

}  // namespace qv::app
