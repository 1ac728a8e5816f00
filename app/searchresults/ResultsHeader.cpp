#include "app/searchresults/ResultsHeader.h"

namespace qv::app {

ResultsHeader::ResultsHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsMovable(true);
  setSectionsClickable(true);
  setHighlightSections(false);
  setStretchLastSection(true);
}

QRegion ResultsHeader::visualRegionForSelection(const QItemSelection& selection) const {
  // A section looks selected only when sections are highlighted; otherwise nothing of it changes.
  return highlightSections() ? QHeaderView::visualRegionForSelection(selection) : QRegion();
}

}  // namespace qv::app
