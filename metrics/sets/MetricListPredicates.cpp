/*
 * Small tests without state over metric definitions, which ignore case for instance names but
 * compare objects and keys exactly.
 */
#include "metrics/sets/MetricListPredicates.h"

#include <algorithm>

#include "core/text/find/CaseText.h"

namespace qv {

bool observesProcess(const MetricDefinition& definition, std::u16string_view processName) {
  return definition.object == u"Process" && equalsIgnoreCase(definition.instance, processName);
}

bool instanceIn(const std::vector<std::u16string>& texts, const MetricDefinition& definition) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::u16string& text) { return equalsIgnoreCase(text, definition.instance); });
}

// With no definitions the answer is true, since all_of holds over an empty range; a caller that
// means "some metrics, all listed" has to test for emptiness itself.
bool allKeysIn(const std::vector<MetricDefinition>& definitions, const std::vector<std::u16string>& keys) {
  return std::all_of(definitions.begin(), definitions.end(), [&](const MetricDefinition& definition) {
    return std::find(keys.begin(), keys.end(), definition.key) != keys.end();
  });
}

}  // namespace qv
