#pragma once
// The table of text rows a view hands to an export: column names, then rows of cells in column order.

#include <string>
#include <vector>

namespace qv {

struct RowTable {
  std::vector<std::u16string> columns;
  // A row shorter than the columns is written with empty cells at its end; cells beyond them are dropped.
  std::vector<std::vector<std::u16string>> rows;
  // The columns whose cells are whole numbers: JSON Lines writes them as numbers (an empty cell as
  // null). Empty, or shorter than the columns: the rest are text.
  std::vector<bool> numberColumns;
};

}  // namespace qv
