/*
 * Builds the texts of a metric from its fields: the caption people see and the key that identifies
 * it.
 */
#include "search/definition/MetricDefinition.h"

#include "core/base/Format.h"
#include "core/text/CaseText.h"

namespace qv {

std::u16string metricProcessName(const MetricDefinition& metric) {
  if (metric.policy != MetricPolicy::pinPid) return metric.instance;
  // Without a "#", find gives npos and substr keeps the whole instance.
  return metric.instance.substr(0, metric.instance.find(u'#'));
}

std::u16string metricDisplayName(const MetricDefinition& metric, std::u16string_view counterText) {
  if (metric.instance.empty()) return std::u16string(counterText);
  // Only the Process object puts the instance before the counter and can show a PID.
  if (equalsIgnoreCase(metric.object, u"Process")) {
    std::u16string name = format(u"{} {}", metricProcessName(metric), counterText);
    if (metric.policy == MetricPolicy::pinPid) name += format(u" [PID {}]", metric.pid);
    return name;
  }
  return format(u"{} ({})", counterText, metric.instance);
}

// The parts are joined as stored, with no case folding, so keys differing only in letter case are
// different metrics.
std::u16string metricKeyOf(const MetricDefinition& metric) {
  std::u16string key = metric.origin.empty() ? std::u16string(u"local") : metric.origin;
  key += u":\\";
  key += metric.object;
  if (!metric.instance.empty()) key += format(u"({})", metric.instance);
  key += u'\\';
  key += metric.counter;
  if (metric.policy == MetricPolicy::pinPid) key += format(u"|pid={}", metric.pid);
  if (metric.normalize == MetricNormalize::machine) key += u"|machine";
  return key;
}

}  // namespace qv
