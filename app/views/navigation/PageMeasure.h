#pragma once
// Measures the page a log view shows, with caches of its own: the frame measures a page at most.

#include <cstdint>

#include "app/views/navigation/TextNavigator.h"
#include "documents/layout/RowLayoutCache.h"

namespace qv::app {

struct PageMeasure {
  RowLayoutCache layouts;
  RowCountCache counts;
  TextNavigator navigator;

  PageMeasure(LineScanner& scanner, TabView& view);

  // The row the view shows at its top; a view that follows the end shows the last page.
  Result<RowPosition> shownTop(std::uint32_t rows);
  // The row of `offset`, and whether it lies on the page of `rows` rows from `top`.
  Result<RowPosition> rowOf(std::uint64_t offset);
  bool onPage(RowPosition at, RowPosition top, std::uint32_t rows);

 private:
  LineScanner& scanner_;
  const TabView& view_;
};

}  // namespace qv::app
