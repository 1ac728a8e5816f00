/*
 * Answers which row a view has at its top, which row an offset falls in and whether that row is on
 * the page, using a navigator over its own caches and the caller's scanner and view.
 */
#include "app/views/navigation/PageMeasure.h"

#include <algorithm>

namespace qv::app {

PageMeasure::PageMeasure(LineScanner& scanner, TabView& view)
    : navigator(scanner, layouts, counts, view), scanner_(scanner), view_(view) {
  counts.prepare(scanner, view.wraps() ? view.wrapColumns : 0, view.tabWidth, view.characterWidths());
}

Result<RowPosition> PageMeasure::shownTop(std::uint32_t rows) {
  // A following view's stored top may lag behind the data, so its page is computed from the end.
  if (!view_.topValid || !view_.paused) return navigator.lastPageTop(rows);
  return RowPosition{view_.top, view_.wraps() ? view_.topRow : 0};
}

Result<RowPosition> PageMeasure::rowOf(std::uint64_t offset) {
  const Result<std::uint64_t> line = scanner_.lineStartOf(std::min(offset, scanner_.dataEnd()));
  if (!line) return line.error();
  const Result<std::uint32_t> row = navigator.wrappedRowOf(offset, false);
  if (!row) return row.error();
  return RowPosition{*line, *row};
}

bool PageMeasure::onPage(RowPosition at, RowPosition top, std::uint32_t rows) {
  const Result<RowPosition> lastShown = navigator.moveRows(top, static_cast<std::int64_t>(rows) - 1);
  // A failed move counts as not on the page, so the error is not reported.
  return lastShown && at >= top && at <= *lastShown;
}

}  // namespace qv::app
