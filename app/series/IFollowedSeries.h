#pragma once
// What the window's followed series offer the background monitoring: their state and the series of a
// document. The series component implements it, so monitoring never depends on the component itself.

#include <cstdint>
#include <optional>

#include "series/patterns/NamePattern.h"
#include "series/tracker/FileSeriesTracker.h"

namespace qv::app {

struct SeriesFrameState;

class IFollowedSeries {
 public:
  virtual ~IFollowedSeries() = default;

  // What the window keeps to follow series; null until the tracker is made.
  virtual SeriesFrameState* state() const = 0;
  virtual FileSeriesTracker* seriesTracker() const = 0;
  virtual const FileSeriesTracker::Series* seriesOf(std::uint32_t documentId) const = 0;
  virtual std::optional<NamePattern> seriesPatternOf(std::uint32_t documentId) const = 0;
  virtual void detachSeries(std::uint32_t documentId) = 0;
  // When a document closes: its series, its rotation history and its previous-file mark go.
  virtual void forgetSeriesDocument(std::uint32_t documentId) = 0;
};

}  // namespace qv::app
