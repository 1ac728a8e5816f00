/*
 * Checks a proposed set name without changing it, so trimming the stored text is left to the
 * caller.
 */
#include "metrics/sets/MetricSet.h"

#include "core/base/Format.h"

namespace qv {

Checked<void> checkMetricSetName(std::u16string_view name) {
  std::u16string_view trimmed = name;
  while (!trimmed.empty() && trimmed.front() == u' ') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == u' ') trimmed.remove_suffix(1);
  if (trimmed.empty()) return Refusal{u"Give the set a name"};
  if (trimmed.size() > kMaxSetName) return Refusal{format(u"A name has at most {} characters", kMaxSetName)};
  // This walks the untrimmed name, as only spaces were set aside: a trailing tab is refused here.
  for (const char16_t c : name)
    if (c < u' ') return Refusal{u"A name cannot contain control characters"};
  return {};
}

}  // namespace qv
