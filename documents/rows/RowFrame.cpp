/*
 * Reuses a cleared leftover row before growing, which may move earlier rows.
 */
#include "documents/rows/RowFrame.h"

namespace qv {

VisibleRow& RowFrame::append() {
  if (count < rows.size()) {
    VisibleRow& row = rows[count++];
    row.clear();
    return row;
  }
  ++count;
  return rows.emplace_back();
}

}  // namespace qv
