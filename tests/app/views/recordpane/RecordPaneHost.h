/*
 * Stands in for the main frame: callbacks() hands out functions that answer from the host's own
 * fields and store what they are told. Answers are worked out at the time of the call, so a test
 * moves view.caret or clears open and the next call sees it. Requests such as copies, selections
 * and caret moves are only recorded and do not change the view. The functions capture this, so the
 * host must stay in place and outlive whatever holds them.
 */
#pragma once
// A host for the Record pane's widget tests: one document in memory with its format, one view's caret and
// selection, the record at the caret read as the main frame would, and everything the pane hands back.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordPaneFixture.h"
#include "app/views/recordpane/CLineView.h"
#include "support/search/ScannerFixture.h"

namespace qv::test {

struct RecordPaneHost : app::IExportService {
  RecordPaneHost(FormatKind kind, std::string bytes)
      : text(utf8ToUtf16(bytes)),
        fixture(std::move(bytes), 1 << 20, 65536),
        format(std::make_shared<const FormatContext>(contextFor(kind, text))) {
    // The same ids are written out again in callbacks(): 7 for the target's document and 1 for the
    // position's view. Change them together.
    view.viewId = 1;
    view.documentId = 7;
  }

  // ASCII documents: a byte is a unit.
  std::pair<std::uint64_t, std::uint64_t> lineAround(std::uint64_t caret) const {
    // Gives the line as a half-open range without its line feed. In "ab\ncd" caret 4 gives 3 to 5,
    // and caret 2, on the line feed, gives 0 to 2. Caret 0 is handled apart because caret - 1
    // would wrap round and search the whole text.
    const std::size_t before = caret == 0 ? std::u16string::npos : text.rfind(u'\n', caret - 1);
    const std::uint64_t start = before == std::u16string::npos ? 0 : before + 1;
    // On the last line find returns npos, the largest value, so min falls back to the end of the
    // text.
    const std::uint64_t end = std::min(text.find(u'\n', caret), text.size());
    return {start, end};
  }

  app::CLineView::Callbacks callbacks() {
    app::CLineView::Callbacks c;
    c.currentTarget = [this] {
      app::RecordPaneTarget target;
      // A closed host answers with a target left at its defaults.
      if (!open) return target;
      target.documentId = 7;
      target.generation = 1;
      target.dataEnd = text.size();
      target.format = format;
      target.formatDisplayName = u"Test format";
      target.view = &view;
      target.readWholeLine = [this](std::uint64_t caret, const WholeLineLimits& limits, WholeLine& result,
                                    const WholeLineHint* hint) {
        // Counts the reads, so that a test can tell whether a line was read again.
        ++lineReads;
        return readWholeLineText(fixture.scanner, lineAround(caret).first, caret, limits, result, hint,
                                 fixture.scratch);
      };
      return target;
    };
    c.currentRecord = [this]() -> std::shared_ptr<const CurrentRecord> {
      const auto [start, end] = lineAround(view.caret);
      // The record is kept while the caret stays in the same line, so callers get the same object
      // and serial. It is compared by start alone: a test that changes the text or format has to
      // reset record to have it read again.
      if (!record || record->record.start != start) {
        record = makePaneRecord(format, text.substr(start, end - start), start, ++serial);
      }
      return record;
    };
    c.currentPosition = [this] {
      app::CurrentPosition position;
      position.viewId = 1;
      position.known = true;
      position.lineKnown = true;
      position.line = 1;
      for (std::uint64_t i = 0; i < view.caret && i < text.size(); ++i) position.line += text[i] == u'\n';
      position.columnKnown = true;
      position.column = view.caret - lineAround(view.caret).first + 1;
      return position;
    };
    c.copyText = [this](const std::u16string& copied, const std::u16string& what) {
      copies.emplace_back(copied, what);
    };
    c.selectRange = [this](ByteRange range) { selected.push_back(range); };
    c.setCaret = [this](std::uint64_t position) { carets.push_back(position); };
    c.settingsChanged = [this] { ++settingsChanges; };
    c.showInViewer = [this] { ++shownInViewer; };
    c.fieldAction = [this](app::FieldAction action, const std::u16string& field,
                           const std::u16string& value) {
      actions.push_back({action, field + u"|" + value});
    };
    // Goes into the same list as selectRange, with the two ends in the order given.
    c.selectBetween = [this](std::uint64_t a, std::uint64_t b) { selected.push_back({a, b}); };
    return c;
  }

  void exportTable(app::TableExportRequest request) override { exports.push_back(std::move(request)); }

  // Members are initialised in this order whatever the constructor lists: text must be converted
  // before fixture takes the bytes by move, and format reads text.
  std::u16string text;
  ScannerFixture fixture;
  std::shared_ptr<const FormatContext> format;
  TabView view;
  std::shared_ptr<CurrentRecord> record;
  std::uint64_t serial = 0;
  bool open = true;
  int lineReads = 0;
  int settingsChanges = 0;
  int shownInViewer = 0;
  std::vector<std::pair<std::u16string, std::u16string>> copies;
  std::vector<ByteRange> selected;
  std::vector<std::uint64_t> carets;
  std::vector<std::pair<app::FieldAction, std::u16string>> actions;
  std::vector<app::TableExportRequest> exports;
};

}  // namespace qv::test
