/*
 * Builds one line per activating alert, in the order the relations come, or a single line saying
 * there is none, so the result is never empty.
 */
#include "app/conditionalmonitoring/TriggeredByLines.h"

#include "core/base/Format.h"

namespace qv::app {

namespace {

constexpr std::int64_t kRelationMsPerHour = 3'600'000;
constexpr std::int64_t kRelationMsPerMinute = 60'000;

std::u16string forText(std::int64_t ms) {
  // Zero has to be caught first, since it would pass the hour test and read "for 0 h". After that,
  // 7,200,000 ms gives "for 2 h" and 5,400,000 ms "for 90 min".
  if (ms == 0) return u"until revoked";
  if (ms % kRelationMsPerHour == 0) return format(u"for {} h", ms / kRelationMsPerHour);
  return format(u"for {} min", ms / kRelationMsPerMinute);
}

}  // namespace

std::vector<std::u16string> triggeredByLines(const TargetRelations& relations) {
  std::vector<std::u16string> lines;
  for (const TargetRelation& relation : relations.triggeredBy)
    lines.push_back(format(u"Triggered by: alert \"{}\" (#{}) - {}{}", relation.other.name,
                           relation.other.number, forText(relation.durationMs),
                           relation.other.enabled ? u"" : u" (that alert is disabled)"));
  if (lines.empty())
    lines.emplace_back(u"Triggered by: no alert activates it (an alert's Activation... can).");
  return lines;
}

}  // namespace qv::app
