#pragma once
// The column header of the Search Results list. It highlights no section for the selection, so a new
// selection of rows leaves it as it is: the stock header would repaint every section it spans, which for
// whole rows is the full header on every move of the current row.

#include <QHeaderView>

namespace qv::app {

class ResultsHeader : public QHeaderView {
 public:
  explicit ResultsHeader(QWidget* parent = nullptr);

 protected:
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
};

}  // namespace qv::app
