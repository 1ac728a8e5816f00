#pragma once
// Which alerts watch a file: the live alert conditions of the alert engine's definitions that apply to
// one document, by its path and, for a document followed as part of a dated series, the series' name
// pattern.

#include <string_view>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "search/livealerts/LiveAlertCondition.h"
#include "series/patterns/NamePattern.h"

namespace qv {

// Only the first so many sources of a definition can be told apart by a condition's source mask.
inline constexpr std::size_t kMaxLiveAlertSources = 32;

// One condition, in definition order, for each definition that is enabled, reads no metric, can run
// live and has a file source (of its first 32) that names the file, takes it in through its own dated
// series, or, with `seriesPattern`, lies in the file's folder under a name the pattern matches.
std::vector<LiveAlertCondition> liveAlertsForFile(const std::vector<AlertDefinition>& definitions,
                                                  std::u16string_view path, const NamePattern* seriesPattern);

}  // namespace qv
