#pragma once
// The dated series as the Inspector shows them: the series of a document with its rotation history and
// the follow-mode menu of its links. The series component implements it, so the Inspector takes it
// directly.

#include <cstddef>
#include <cstdint>

#include "series/tracker/FileSeriesTracker.h"

class QMenu;
class QWidget;

namespace qv::app {

// The dated series a view's document belongs to, as the Inspector shows it.
struct InspectedSeries {
  const FileSeriesTracker::Series* series = nullptr;  // none: the document is no file of a series
  bool isPreviousFile = false;          // the series' tab shows an earlier file than the series' LIVE one
  std::uint64_t folderWatchId = 0;      // the watch of the series' folder; 0 for none
  std::size_t previousFilesListed = 0;  // of the rotation history kept for the series' LIVE document
};

class IInspectedSeries {
 public:
  virtual ~IInspectedSeries() = default;

  // The series of the document shown by `viewId`; an empty answer until the tracker is made.
  virtual InspectedSeries inspectedSeriesOf(std::uint32_t documentId, std::uint32_t viewId) const = 0;
  // Made for `parent`, which owns it.
  virtual QMenu* buildFollowModeMenu(QWidget* parent) = 0;
};

}  // namespace qv::app
