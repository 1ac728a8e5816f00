#pragma once
// The selected rows of a list or table view, and selecting one row: the same steps in every list of
// the program's tool views.

#include <vector>

class QAbstractItemView;

namespace qv::ui {

// The selected rows in ascending order; none for a view without a selection model.
std::vector<int> selectedListRows(const QAbstractItemView* view);
// Makes `row` the only selected row and the current one, and scrolls it into view.
void selectListRow(QAbstractItemView& view, int row);

}  // namespace qv::ui
