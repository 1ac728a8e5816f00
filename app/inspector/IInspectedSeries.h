#pragma once
// The dated series as the Inspector shows them: what the window keeps to follow series, the series of a
// document, its rotation history and the follow-mode menu of its links. The series component implements
// it, so the Inspector takes it directly.

#include <cstdint>

#include "series/tracker/FileSeriesTracker.h"

class QMenu;
class QWidget;

namespace qv::app {

struct RotationResult;
struct SeriesFrameState;

class IInspectedSeries {
 public:
  virtual ~IInspectedSeries() = default;

  // Null until the tracker is made.
  virtual const SeriesFrameState* state() const = 0;
  virtual const FileSeriesTracker::Series* seriesOf(std::uint32_t documentId) const = 0;
  virtual const RotationResult* rotationHistoryOf(std::uint32_t documentId) const = 0;
  // Made for `parent`, which owns it.
  virtual QMenu* buildFollowModeMenu(QWidget* parent) = 0;
};

}  // namespace qv::app
