#include "ui/lists/ColumnFit.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>
#include <vector>

#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

constexpr const char* kFittedProperty = "Varnek.ColumnsFitted";
constexpr const char* kWithinProperty = "Varnek.ColumnsWithin";
constexpr const char* kUserSizedProperty = "Varnek.ColumnsUserSized";
constexpr const char* kSizingProperty = "Varnek.ColumnsSizing";

void applyWidths(QTreeView& list) {
  QHeaderView& header = *list.header();
  const int count = header.count();
  if (count == 0) return;
  std::vector<int> needs(static_cast<std::size_t>(count));
  long total = 0;
  for (int column = 0; column < count; ++column) {
    // Asked through the base class: the tree view overrides it as protected.
    const int need = std::max(header.sectionSizeHint(column),
                              static_cast<const QAbstractItemView&>(list).sizeHintForColumn(column));
    needs[static_cast<std::size_t>(column)] = need;
    total += need;
  }
  const int room = list.viewport()->width();
  for (int column = 0; column < count; ++column) {
    const int need = needs[static_cast<std::size_t>(column)];
    // Too narrow for all: each column gets its share of the room by what it needs.
    const int width =
        total <= room || total == 0 ? need : static_cast<int>(static_cast<long>(need) * room / total);
    header.resizeSection(column, std::max(width, header.minimumSectionSize()));
  }
}

class ColumnFitter : public QObject {
 public:
  explicit ColumnFitter(QTreeView& list) : QObject(&list), list_(list), viewport_(list.viewport()) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Compared with the viewport kept at the start: while the list is destroyed, its viewport still
    // sends events here, and the list may no longer be asked for anything.
    if (watched == viewport_ && event->type() == QEvent::Resize) applyWidths(list_);
    return QObject::eventFilter(watched, event);
  }

 private:
  QTreeView& list_;
  const QObject* viewport_;
};

// Takes `amount` from the columns wider than they need, the one with the most to spare first, as far as
// their spare width goes.
void takeFromRoomiest(std::vector<int>& widths, const std::vector<int>& needs, int amount) {
  while (amount > 0 && !widths.empty()) {
    std::size_t roomiest = 0;
    for (std::size_t at = 1; at < widths.size(); ++at)
      if (widths[at] - needs[at] > widths[roomiest] - needs[roomiest]) roomiest = at;
    const int spare = widths[roomiest] - needs[roomiest];
    if (spare <= 0) return;
    const int taken = std::min(spare, std::max(1, amount / 2));
    widths[roomiest] -= taken;
    amount -= taken;
  }
}

// What each column lacks is taken from the others' spare width, the roomiest first.
std::vector<int> widthsWithin(std::vector<int> widths, const std::vector<int>& needs, int extra) {
  const std::size_t count = widths.size();
  int deficit = 0;
  for (std::size_t at = 0; at < count; ++at) deficit += std::max(0, needs[at] - widths[at]);
  if (deficit == 0) return widths;
  int spare = std::max(0, extra);
  for (std::size_t at = 0; at < count; ++at) spare += std::max(0, widths[at] - needs[at]);
  // Not enough room for every text: each lacking column gets its part of what there is.
  const int given = std::min(deficit, spare);
  int fromExtra = std::min(std::max(0, extra), given);
  int toTake = given - fromExtra;
  int handedOut = 0;
  std::vector<int> lacks(count);
  for (std::size_t at = 0; at < count; ++at) {
    lacks[at] = std::max(0, needs[at] - widths[at]);
    const int share = static_cast<int>(static_cast<long>(lacks[at]) * given / deficit);
    widths[at] += share;
    lacks[at] -= share;
    handedOut += share;
  }
  // What the rounding down kept back goes to the columns still short, a pixel each.
  // (`given` is at most the sum of the lacks, so a column is short while pixels are left.)
  for (std::size_t at = 0; handedOut < given; at = (at + 1) % count) {
    if (lacks[at] <= 0) continue;
    ++widths[at];
    --lacks[at];
    ++handedOut;
  }
  takeFromRoomiest(widths, needs, toTake);
  return widths;
}

}  // namespace

void fitColumnsWithin(QAbstractItemView& list, QHeaderView& header, std::span<const int> widths) {
  if (!header.property(kWithinProperty).toBool()) {
    header.setProperty(kWithinProperty, true);
    QObject::connect(&header, &QHeaderView::sectionResized, &header, [&header](int, int, int) {
      // A drag of a section's edge; the stretched last section is resized with the list, not by hand.
      if (!header.property(kSizingProperty).toBool() && QGuiApplication::mouseButtons() != Qt::NoButton)
        header.setProperty(kUserSizedProperty, true);
    });
  }
  if (header.property(kUserSizedProperty).toBool()) return;
  const int count = std::min(header.count(), static_cast<int>(widths.size()));
  std::vector<int> given;
  std::vector<int> needs;
  int sum = 0;
  for (int column = 0; column < count; ++column) {
    const auto at = static_cast<std::size_t>(column);
    const bool hidden = header.isSectionHidden(column);
    given.push_back(hidden ? 0 : currentTheme().scale(widths[at]));
    // Asked through the base class: the views override it as protected.
    needs.push_back(hidden ? 0
                           : std::max(header.sectionSizeHint(column),
                                      static_cast<const QAbstractItemView&>(list).sizeHintForColumn(column)));
    sum += given.back();
  }
  const std::vector<int> fitted = widthsWithin(given, needs, list.viewport()->width() - sum);
  header.setProperty(kSizingProperty, true);
  for (int column = 0; column < count; ++column)
    if (!header.isSectionHidden(column))
      header.resizeSection(column, fitted[static_cast<std::size_t>(column)]);
  header.setProperty(kSizingProperty, false);
}

void widenColumnsToHeaders(QTreeView& list) {
  QHeaderView& header = *list.header();
  for (int column = 0; column < header.count(); ++column)
    if (header.sectionSize(column) < header.sectionSizeHint(column))
      header.resizeSection(column, header.sectionSizeHint(column));
}

void shareColumnsByPercent(QTreeView& list, std::span<const int> percents, int width) {
  QHeaderView& header = *list.header();
  const int count = std::min(header.count(), static_cast<int>(percents.size()));
  for (int column = 0; column < count; ++column)
    header.resizeSection(column, width * percents[static_cast<std::size_t>(column)] / 100);
}

int widthForShares(const QTreeView& list, std::span<const int> percents) {
  const QHeaderView& header = *list.header();
  const int count = std::min(header.count(), static_cast<int>(percents.size()));
  int width = 0;
  for (int column = 0; column < count; ++column) {
    const int percent = percents[static_cast<std::size_t>(column)];
    // Rounded up, so that the share computed back from the width is not a pixel short.
    if (percent > 0) width = std::max(width, (header.sectionSizeHint(column) * 100 + percent - 1) / percent);
  }
  return width;
}

void fitColumnsToRoom(QTreeView& list) {
  if (!list.property(kFittedProperty).toBool()) {
    list.setProperty(kFittedProperty, true);
    // The last column takes what is left, so that the widths add up to the list.
    list.header()->setStretchLastSection(true);
    list.viewport()->installEventFilter(new ColumnFitter(list));
  }
  applyWidths(list);
}

}  // namespace qv::ui
