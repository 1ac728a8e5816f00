#include "ui/lists/ColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace qv::ui {
namespace {

constexpr const char* kFittedProperty = "Varnek.ColumnsFitted";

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

}  // namespace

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
