/*
 * Offers the rows on screen to assistive tools as one text with character offsets. The helpers at
 * the top convert between such an offset and a row with a unit in it, counting one line feed
 * between rows. Queries read the view's shown rows afresh, so offsets hold only until those rows
 * change. Caret and selection changes are carried out as clicks on the view at the point of the
 * wanted character.
 */
#include "app/views/logview/TailViewAccessible.h"

#include <QAccessibleWidget>

#include <algorithm>
#include <cmath>

#include "app/views/logview/CTailView.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// A row and a unit of its text.
struct TailTextPlace {
  std::uint64_t row = 0;
  std::uint32_t unit = 0;
};

// Rows "ab" and "cde" start at 0 and 3. Passing the row count gives 7, one more than the text's 6
// units, since the last row has no line feed; tailTextLength takes that one off.
int tailRowOffset(const TailRowCache& rows, std::uint64_t row) {
  std::size_t offset = 0;
  for (std::uint64_t i = 0; i < row && i < rows.count; ++i) offset += rows.rows[i].text.size() + 1;
  return static_cast<int>(offset);
}

int tailTextLength(const TailRowCache& rows) {
  return rows.count == 0 ? 0 : tailRowOffset(rows, rows.count) - 1;
}

// The inverse of tailRowOffset. With "ab" and "cde", offset 2 is the end of row 0 and offset 3 the
// start of row 1. A negative offset goes to the start, one past the end to the end of the last
// row, and no rows give row 0, unit 0.
TailTextPlace tailPlaceOf(const TailRowCache& rows, int offset) {
  std::size_t left = static_cast<std::size_t>(std::max(offset, 0));
  for (std::uint64_t i = 0; i < rows.count; ++i) {
    const std::size_t length = rows.rows[i].text.size();
    if (left <= length || i + 1 == rows.count) return {i, static_cast<std::uint32_t>(std::min(left, length))};
    left -= length + 1;
  }
  return {};
}

class TailViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TailViewAccessible(CTailView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}
  // Both bases name a text(): the widget's by role and the text interface's by range; keep both.
  using QAccessibleWidget::text;

  // The cast matters: the text interface is the second base, at another address than the object
  // itself, and the caller gets a bare void pointer.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    return state;
  }

  // Merges the selection highlights of all shown rows into one range, from the first one's start
  // to the last one's end. A selection reaching beyond the screen is thus reported as its shown
  // part.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0) return;
    const TailRowCache& rows = view().shownRows();
    bool found = false;
    for (std::uint64_t i = 0; i < rows.count; ++i) {
      const int base = tailRowOffset(rows, i);
      for (const HighlightSpan& span : rows.rows[i].highlights) {
        if (span.kind != kSelectionHighlight) continue;
        if (!found) *start = base + static_cast<int>(span.start);
        *end = base + static_cast<int>(span.end);
        found = true;
      }
    }
    *end = std::min(*end, characterCount());
  }
  int selectionCount() const override {
    int start = 0;
    int end = 0;
    selection(0, &start, &end);
    return end > start ? 1 : 0;
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { setCursorPosition(cursorPosition()); }
  // Two clicks make the selection: the first sets one end, and the second, with its flag set, the
  // other. The second point is worked out after the first click, from the rows shown by then.
  void setSelection(int, int start, int end) override {
    view().clickAt(pointOf(start), false);
    view().clickAt(pointOf(end), true);
  }

  int cursorPosition() const override { return tailViewCaretOffset(view()); }
  void setCursorPosition(int position) override { view().clickAt(pointOf(position), false); }

  QString text(int start, int end) const override {
    const QString all = joinedText();
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    // The end is clamped from the start upwards, so a reversed range gives an empty text.
    end = std::clamp(end, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
  }
  int characterCount() const override { return tailTextLength(view().shownRows()); }

  QRect characterRect(int offset) const override {
    const CTailView& tail = view();
    if (tail.shownRows().count == 0) return {};
    const TailTextPlace place = tailPlaceOf(tail.shownRows(), offset);
    const RowGeometry geometry = geometryOf(place.row);
    const float x0 = geometry.xOfColumn(place.unit);
    // At least one pixel wide, so that the place after a row's last character still has a
    // rectangle.
    const float x1 = std::max(geometry.xOfColumn(place.unit + 1), x0 + 1);
    const float y = static_cast<float>(place.row) * tail.rowHeight();
    const QRect local(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y)),
                      static_cast<int>(std::lround(x1 - x0)),
                      std::max(1, static_cast<int>(std::lround(tail.rowHeight()))));
    return local.translated(tail.viewport()->mapToGlobal(QPoint(0, 0)));
  }
  int offsetAtPoint(const QPoint& point) const override {
    const CTailView& tail = view();
    const QPoint local = tail.viewport()->mapFromGlobal(point);
    // Tested before the division below, because converting a negative float to an unsigned row is
    // undefined.
    if (local.y() < 0 || tail.shownRows().count == 0) return -1;
    const auto row = static_cast<std::uint64_t>(static_cast<float>(local.y()) / tail.rowHeight());
    if (row >= tail.shownRows().count) return -1;
    // A point right of the text counts as the end of its row.
    const std::uint32_t unit =
        std::min<std::uint32_t>(geometryOf(row).columnAt(static_cast<float>(local.x())),
                                static_cast<std::uint32_t>(tail.shownRows().rows[row].text.size()));
    return tailRowOffset(tail.shownRows(), row) + static_cast<int>(unit);
  }

  // The text is what shows: every part of it is in view already.
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  // The cast holds because the factory builds this class for a CTailView and nothing else.
  CTailView& view() const { return *static_cast<CTailView*>(widget()); }

  QString joinedText() const {
    const TailRowCache& rows = view().shownRows();
    std::u16string all;
    for (std::uint64_t i = 0; i < rows.count; ++i) {
      if (i > 0) all.push_back(u'\n');
      all += rows.rows[i].text;
    }
    return ui::toQString(all);
  }
  // `row` must be below the shown count; callers check for an empty cache first.
  RowGeometry geometryOf(std::uint64_t row) const {
    const CTailView& tail = view();
    return tail.renderer().rowGeometry(tail.shownRows().rows[row], tail.shownFirstColumn(), tail.textLeft(),
                                       static_cast<float>(tail.viewport()->width()));
  }
  // The viewport point of a character's left edge, half a row down: where a click places the caret
  // before it.
  QPointF pointOf(int offset) const {
    const CTailView& tail = view();
    if (tail.shownRows().count == 0) return {};
    const TailTextPlace place = tailPlaceOf(tail.shownRows(), offset);
    return {geometryOf(place.row).xOfColumn(place.unit),
            (static_cast<float>(place.row) + 0.5f) * tail.rowHeight()};
  }
};

// Qt asks the factory about other objects too; null leaves them to other factories.
QAccessibleInterface* tailViewAccessibleFactory(const QString&, QObject* object) {
  if (auto* view = qobject_cast<CTailView*>(object)) return new TailViewAccessible(view);
  return nullptr;
}

}  // namespace

void installTailViewAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(tailViewAccessibleFactory);
    return true;
  }();
  (void)installed;
}

int tailViewCaretOffset(const CTailView& view) {
  const TailRowCache& rows = view.shownRows();
  if (!rows.caretFound || rows.caretRow >= rows.count) return 0;
  const VisibleRow& row = rows.rows[rows.caretRow];
  // Caret column 112 in a row whose text starts at column 100 is unit 12. A caret left of the
  // shown part counts as unit 0, one right of it as the end of the text.
  const std::uint32_t unit = rows.caretColumn >= row.startColumn ? rows.caretColumn - row.startColumn : 0;
  return tailRowOffset(rows, rows.caretRow) + static_cast<int>(std::min<std::size_t>(unit, row.text.size()));
}

}  // namespace qv::app
