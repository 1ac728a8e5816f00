/*
 * Builds a metric's counter path and, around it, the text that serves as its key.
 */
#include "metrics/definition/MetricDefinition.h"

#include "core/base/Format.h"

namespace qv {

std::u16string counterPath(const MetricDefinition& definition) {
  std::u16string path = u"\\" + definition.object;
  if (!definition.instance.empty()) path += u"(" + definition.instance + u")";
  return path + u"\\" + definition.counter;
}

// Name, unit and scale stay out, so metrics that differ in nothing else share one identity. A
// process pinned at 42 gives, for example, local:\Process(app)\Thread Count|pid=42.
std::u16string instanceIdentity(const MetricDefinition& definition) {
  std::u16string identity = definition.origin.empty() ? std::u16string(u"local") : definition.origin;
  identity += u":" + counterPath(definition);
  if (definition.policy == MetricPolicy::PinPid) identity += format(u"|pid={}", definition.pid);
  if (definition.normalize == MetricNormalize::Machine) identity += u"|machine";
  return identity;
}

}  // namespace qv
