/*
 * Builds the text a metric is shown by. metricLabel settles which source wins; when neither an
 * alias nor a custom name does, counterNameText picks the language of the counter and
 * metricDisplayName adds the instance or process around it. Each function returns a new string and
 * changes nothing it is given.
 */
#include "metrics/definition/MetricNames.h"

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "metrics/provider/IMetricCatalog.h"

namespace qv {

std::u16string metricDisplayName(const MetricDefinition& definition, std::u16string_view counterText) {
  if (definition.instance.empty()) return std::u16string(counterText);
  if (equalsIgnoreCase(definition.object, u"Process")) {
    std::u16string name = metricProcessName(definition) + u" " + std::u16string(counterText);
    // Instance "app#3" with counter "Handle Count" pinned to process 812 reads "app Handle Count
    // [PID 812]".
    if (definition.policy == MetricPolicy::PinPid) name += format(u" [PID {}]", definition.pid);
    return name;
  }
  return std::u16string(counterText) + u" (" + definition.instance + u")";
}

std::u16string metricProcessName(const MetricDefinition& definition) {
  if (definition.policy != MetricPolicy::PinPid) return definition.instance;
  // Without a "#", find gives npos and substr keeps the whole instance.
  return definition.instance.substr(0, definition.instance.find(u'#'));
}

std::u16string counterNameText(std::u16string_view englishName, std::u16string_view localName,
                               MetricNameDisplay mode) {
  // Equal names stop here, or Both would show "Handles [Handles]".
  if (localName.empty() || localName == englishName) {
    return std::u16string(englishName.empty() ? localName : englishName);
  }
  if (englishName.empty()) return std::u16string(localName);
  switch (mode) {
    case MetricNameDisplay::English:
      return std::u16string(englishName);
    case MetricNameDisplay::Both:
      return std::u16string(localName) + u" [" + std::u16string(englishName) + u"]";
    case MetricNameDisplay::System:
      break;
  }
  return std::u16string(localName);
}

std::u16string catalogEntryLabel(const CatalogEntry& entry, MetricNameDisplay mode) {
  return counterNameText(entry.englishName, entry.name, mode);
}

std::u16string metricLabel(const MetricDefinition& definition, std::u16string_view alias,
                           const MetricLocalNames& localNames, MetricNameDisplay mode) {
  if (!alias.empty()) return std::u16string(alias);
  // A stored name equal to the generated text is not taken as custom, so the label can still
  // follow the language mode.
  if (!definition.name.empty() && definition.name != metricDisplayName(definition, definition.counter)) {
    return definition.name;
  }
  // A localized definition shows its counter as it stands; mode and localNames play no part.
  if (definition.localized) return metricDisplayName(definition, definition.counter);
  return metricDisplayName(definition, counterNameText(definition.counter, localNames.counter, mode));
}

}  // namespace qv
