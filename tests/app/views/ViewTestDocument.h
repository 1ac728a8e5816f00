#pragma once
// A small document in memory with what a log view keeps beside it: the layouts of long lines, the row
// counts and one view's state, for the tests of the caret, the navigator and the rows.

#include <string>
#include <utility>

#include "app/views/caret/CaretLineModel.h"
#include "app/views/navigation/TextNavigator.h"
#include "app/views/state/TabView.h"
#include "core/text/utf/Utf.h"
#include "documents/layout/RowLayoutCache.h"
#include "support/search/ScannerFixture.h"

namespace qv::test {

struct ViewTestDocument {
  explicit ViewTestDocument(std::string bytes, std::uint64_t maxLine = 1024)
      : fixture(std::move(bytes), maxLine) {}

  CaretLineModel caret() { return CaretLineModel(fixture.scanner, layouts, view); }
  TextNavigator navigator() { return TextNavigator(fixture.scanner, layouts, counts, view); }
  void placeAt(std::uint64_t position, bool affinity = false) {
    view.caret = view.anchor = position;
    view.caretAffinity = affinity;
  }
  void wrapAt(std::uint32_t columns) {
    view.wrap = true;
    view.wrapColumns = columns;
  }

  ScannerFixture fixture;
  RowLayoutCache layouts;
  RowCountCache counts;
  TabView view;
};

}  // namespace qv::test
