/*
 * Gathers the series facts of a tab from the document's own series or, when it has none, from the
 * binding whose series tab is viewId, then adds the listed history and the folder watch of the
 * binding found.
 */
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"

namespace qv::app {

InspectedSeries SeriesComponent::inspectedSeriesOf(std::uint32_t documentId, std::uint32_t viewId) const {
  InspectedSeries inspected;
  if (!series_ || !series_->tracker) return inspected;
  inspected.series = seriesOf(documentId);
  const SeriesBinding* binding = nullptr;
  if (const auto mapped = series_->seriesOfDocument.find(documentId);
      mapped != series_->seriesOfDocument.end()) {
    if (const auto found = series_->bindings.find(mapped->second); found != series_->bindings.end())
      binding = &found->second;
  }
  if (inspected.series == nullptr) {
    // The series tab showing an earlier file than the series' LIVE one.
    for (const auto& [seriesId, candidate] : series_->bindings) {
      // A binding whose own document is the one asked about does not show an earlier file.
      if (candidate.seriesView != viewId || candidate.documentKey == documentId) continue;
      inspected.series = series_->tracker->findSeries(seriesId);
      binding = &candidate;
      inspected.isPreviousFile = inspected.series != nullptr;
    }
  }
  if (inspected.series == nullptr) return inspected;
  // The history belongs to the binding's document, so a tab on an earlier file reports the list of
  // its LIVE file.
  if (const RotationResult* history =
          rotationHistoryOf(binding != nullptr ? binding->documentKey : documentId))
    inspected.previousFilesListed = history->previousPaths.size();
  if (binding != nullptr) inspected.folderWatchId = binding->folderWatchId;
  return inspected;
}

}  // namespace qv::app
