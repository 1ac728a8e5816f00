/*
 * Sorts result rows by one column through a list of indices, and moves the rows into place only at
 * the end. The comparison gives a negative, zero or positive number, falls back to the result's
 * place in the session, and is then read in the asked direction. Sorting indices also keeps the
 * prepared time texts matched to their rows, which do not move meanwhile.
 */
#include "app/searchresults/ResultSort.h"

#include <algorithm>
#include <numeric>

#include "core/text/find/CaseText.h"
#include "core/text/find/NaturalOrder.h"

namespace qv::app {
namespace {

// Only ASCII letters are folded: "Error" equals "error", but "Ä" and "ä" still differ.
int compareResultNoCase(std::u16string_view a, std::u16string_view b) {
  const std::u16string la = toLowerAscii(a);
  const std::u16string lb = toLowerAscii(b);
  return la.compare(lb);
}

// The key of one column, negative, zero or positive as a compares to b.
int compareResultsBy(const ResultRow& a, const ResultRow& b, const ResultSourceOf& sourceOf,
                     ResultColumn column, const std::vector<std::u16string>* times, std::size_t ia,
                     std::size_t ib) {
  switch (column) {
    case ResultColumn::source: {
      const std::u16string& na = sourceOf(a.source).name;
      const std::u16string& nb = sourceOf(b.source).name;
      if (naturalLess(na, nb)) return -1;
      return naturalLess(nb, na) ? 1 : 0;
    }
    case ResultColumn::line:
      // The marker values sort as numbers: kNoLine (-2), then kLineNotLookedUp (-1), then real
      // lines.
      return a.lineNumber < b.lineNumber ? -1 : a.lineNumber > b.lineNumber ? 1 : 0;
    case ResultColumn::time:
      // Times compare as the texts shown, not as ticks; `times` is filled only for this column.
      return (*times)[ia].compare((*times)[ib]);
    case ResultColumn::match:
      return compareResultNoCase(a.preview, b.preview);
    case ResultColumn::path:
      return compareResultNoCase(sourceOf(a.source).pathText, sourceOf(b.source).pathText);
  }
  return 0;
}

}  // namespace

void sortResultRows(std::vector<ResultRow>& rows, const ResultSourceOf& sourceOf, ResultColumn column,
                    bool ascending) {
  // The time texts are made once, not in every comparison.
  std::vector<std::u16string> times;
  if (column == ResultColumn::time) {
    times.reserve(rows.size());
    for (const ResultRow& row : rows) times.push_back(resultTimeText(row.time));
  }
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t ia, std::size_t ib) {
    int c = compareResultsBy(rows[ia], rows[ib], sourceOf, column, &times, ia, ib);
    if (c == 0)
      c = rows[ia].resultIndex < rows[ib].resultIndex ? -1 : rows[ia].resultIndex > rows[ib].resultIndex;
    // The tie-break is reversed as well: equal rows with places 3 and 7 come as 3, 7 ascending and
    // 7, 3 descending.
    return ascending ? c < 0 : c > 0;
  });
  std::vector<ResultRow> sorted;
  sorted.reserve(rows.size());
  // Each index occurs once in `order`, so no row is moved from twice.
  for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

}  // namespace qv::app
