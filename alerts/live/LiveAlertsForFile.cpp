/*
 * Picks, from all alert definitions, those that can run live on one document and turns each into a
 * condition. A definition first has to pass the run check; then its sources are tested one by one
 * against the path, and the ones that apply become bits of a mask. A definition with no bit set
 * yields nothing.
 */
#include "alerts/live/LiveAlertsForFile.h"

#include "alerts/definitions/CapturePolicy.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"
#include "search/checks/DefinitionChecks.h"
#include "search/launch/RequestDefinition.h"
#include "sources/file/PathHelpers.h"

namespace qv {

namespace {

bool isMatchedName(const NamePattern& pattern, std::u16string_view name) {
  return pattern.match(name).status == NameMatch::Status::Match;
}

// A file source with a dated series pattern follows the generations of its log: a file of its folder
// whose name the pattern recognises is one of them.
bool seriesTakesIn(const SearchSource& source, std::u16string_view folder, std::u16string_view name) {
  // The cheap tests come first, so the series text is parsed only for a source in the same folder;
  // text that does not parse takes in nothing.
  if (source.series.empty() || !equalsIgnoreCase(parentFolder(source.path), folder)) return false;
  const auto pattern = parseNamePattern(source.series);
  return pattern && isMatchedName(*pattern, name);
}

bool sourceAppliesTo(const SearchSource& source, std::u16string_view path, std::u16string_view folder,
                     std::u16string_view name, const NamePattern* seriesPattern) {
  if (source.kind != SourceKind::source) return false;
  if (equalsIgnoreCase(source.path, path) || seriesTakesIn(source, folder, name)) return true;
  // Here the document's pattern is tried on the source's file name, so a source naming another
  // generation of the same log also applies.
  return seriesPattern != nullptr && equalsIgnoreCase(parentFolder(source.path), folder) &&
         isMatchedName(*seriesPattern, fileNameOfPath(source.path));
}

bool canRunLive(const AlertDefinition& definition) {
  if (!definition.enabled || usesMetricSource(definition.condition)) return false;
  return liveAlertProblems(definition.condition, checkCapturePolicy(definition.capture)).empty();
}

}  // namespace

std::vector<LiveAlertCondition> liveAlertsForFile(const std::vector<AlertDefinition>& definitions,
                                                  std::u16string_view path,
                                                  const NamePattern* seriesPattern) {
  const std::u16string folder = parentFolder(path);
  const std::u16string_view name = fileNameOfPath(path);
  std::vector<LiveAlertCondition> conditions;
  for (const AlertDefinition& definition : definitions) {
    if (!canRunLive(definition)) continue;
    const auto& sources = definition.condition.sources;
    std::uint32_t mask = 0;
    // The bound keeps the shift below 32 bits. Sources 0 and 2 applying give 1 | 4 = 5.
    for (std::size_t i = 0; i < sources.size() && i < kMaxLiveAlertSources; ++i) {
      if (sourceAppliesTo(sources[i], path, folder, name, seriesPattern)) mask |= 1u << i;
    }
    if (mask == 0) continue;
    LiveAlertCondition condition;
    condition.alertId = definition.number;
    condition.predicate = definition.condition.predicate;
    condition.sourceMask = mask;
    conditions.push_back(std::move(condition));
  }
  return conditions;
}

}  // namespace qv
