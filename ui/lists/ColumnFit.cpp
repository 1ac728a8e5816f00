#include "ui/lists/ColumnFit.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTreeView>
#include <QVariant>

#include <algorithm>
#include <vector>

#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

constexpr const char* kFittedProperty = "Varnek.ColumnsFitted";
constexpr const char* kWithinProperty = "Varnek.ColumnsWithin";
constexpr const char* kUserSizedProperty = "Varnek.ColumnsUserSized";
constexpr const char* kSizingProperty = "Varnek.ColumnsSizing";
constexpr const char* kShareFitterProperty = "Varnek.ColumnShareFitter";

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

// Gives each column what it lacks of `targets`: from `extra` first, then from the columns wider than
// `floors`, the roomiest first, as far as they spare. Answers what is left of `extra`.
int giveWhatLacks(std::vector<int>& widths, const std::vector<int>& targets, const std::vector<int>& floors,
                  int extra) {
  const std::size_t count = widths.size();
  int deficit = 0;
  for (std::size_t at = 0; at < count; ++at) deficit += std::max(0, targets[at] - widths[at]);
  if (deficit == 0) return extra;
  int spare = std::max(0, extra);
  for (std::size_t at = 0; at < count; ++at) spare += std::max(0, widths[at] - floors[at]);
  // Not enough room for every text: each lacking column gets its part of what there is.
  const int given = std::min(deficit, spare);
  const int fromExtra = std::min(std::max(0, extra), given);
  int handedOut = 0;
  std::vector<int> lacks(count);
  for (std::size_t at = 0; at < count; ++at) {
    lacks[at] = std::max(0, targets[at] - widths[at]);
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
  takeFromRoomiest(widths, floors, given - fromExtra);
  return extra - fromExtra;
}

// The headers come first: a column cut for a wider font keeps its header whole before any column gets
// room for its texts, and the room for a header is taken from texts only where no column spares any.
std::vector<int> widthsWithin(std::vector<int> widths, const std::vector<int>& headers,
                              const std::vector<int>& needs, int extra) {
  extra = giveWhatLacks(widths, headers, needs, extra);
  extra = giveWhatLacks(widths, headers, headers, extra);
  giveWhatLacks(widths, needs, needs, extra);
  return widths;
}

struct ColumnNeeds {
  std::vector<int> headers;
  std::vector<int> texts;  // the header's or the widest row text's, whichever is wider
};

ColumnNeeds needsOf(const QAbstractItemView& list, const QHeaderView& header, int count) {
  ColumnNeeds needs;
  for (int column = 0; column < count; ++column) {
    const bool hidden = header.isSectionHidden(column);
    needs.headers.push_back(hidden ? 0 : header.sectionSizeHint(column));
    // Asked through the base class: the views override it as protected.
    needs.texts.push_back(hidden ? 0 : std::max(needs.headers.back(), list.sizeHintForColumn(column)));
  }
  return needs;
}

void resizeSections(QHeaderView& header, const std::vector<int>& widths) {
  header.setProperty(kSizingProperty, true);
  for (int column = 0; column < static_cast<int>(widths.size()); ++column)
    if (!header.isSectionHidden(column))
      header.resizeSection(column, widths[static_cast<std::size_t>(column)]);
  header.setProperty(kSizingProperty, false);
}

// Remembers a hand-sized column: from then on the widths are the user's.
void watchUserSizing(QHeaderView& header) {
  if (header.property(kWithinProperty).toBool()) return;
  header.setProperty(kWithinProperty, true);
  QObject::connect(&header, &QHeaderView::sectionResized, &header, [&header](int, int, int) {
    // A drag of a section's edge; the stretched last section is resized with the list, not by hand.
    if (!header.property(kSizingProperty).toBool() && QGuiApplication::mouseButtons() != Qt::NoButton)
      header.setProperty(kUserSizedProperty, true);
  });
}

void applyShares(QTreeView& list, const std::vector<int>& shares) {
  QHeaderView& header = *list.header();
  if (header.property(kUserSizedProperty).toBool()) return;
  const int count = std::min(header.count(), static_cast<int>(shares.size()));
  if (count == 0) return;
  const int room = list.viewport()->width();
  int total = 0;
  for (int column = 0; column < count; ++column)
    if (!header.isSectionHidden(column)) total += shares[static_cast<std::size_t>(column)];
  std::vector<int> widths(static_cast<std::size_t>(count), 0);
  int handed = 0;
  int last = -1;
  for (int column = 0; column < count; ++column) {
    if (header.isSectionHidden(column) || total == 0) continue;
    const auto at = static_cast<std::size_t>(column);
    widths[at] = static_cast<int>(static_cast<long>(room) * shares[at] / total);
    handed += widths[at];
    last = column;
  }
  if (last >= 0) widths[static_cast<std::size_t>(last)] += room - handed;  // the rest
  const ColumnNeeds needs = needsOf(list, header, count);
  resizeSections(header, widthsWithin(widths, needs.headers, needs.texts, 0));
}

class ShareFitter : public QObject {
 public:
  ShareFitter(QTreeView& list, std::vector<int> shares)
      : QObject(&list), list_(list), viewport_(list.viewport()), shares_(std::move(shares)) {}

  void apply() { applyShares(list_, shares_); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // As for ColumnFitter: the viewport kept at the start is compared, never the list being destroyed.
    if (watched == viewport_ && event->type() == QEvent::Resize) apply();
    return QObject::eventFilter(watched, event);
  }

 private:
  QTreeView& list_;
  const QObject* viewport_;
  std::vector<int> shares_;
};

}  // namespace

void fitColumnsWithin(QAbstractItemView& list, QHeaderView& header, std::span<const int> widths) {
  watchUserSizing(header);
  if (header.property(kUserSizedProperty).toBool()) return;
  const int count = std::min(header.count(), static_cast<int>(widths.size()));
  std::vector<int> given;
  int sum = 0;
  for (int column = 0; column < count; ++column) {
    given.push_back(
        header.isSectionHidden(column) ? 0 : currentTheme().scale(widths[static_cast<std::size_t>(column)]));
    sum += given.back();
  }
  const ColumnNeeds needs = needsOf(list, header, count);
  resizeSections(header, widthsWithin(given, needs.headers, needs.texts, list.viewport()->width() - sum));
}

void fitColumnsByShares(QTreeView& list, std::span<const int> shares) {
  watchUserSizing(*list.header());
  auto* fitter = static_cast<ShareFitter*>(list.property(kShareFitterProperty).value<QObject*>());
  if (fitter == nullptr) {
    // The last column takes what is left, so that the widths add up to the list.
    list.header()->setStretchLastSection(true);
    fitter = new ShareFitter(list, std::vector<int>(shares.begin(), shares.end()));
    list.viewport()->installEventFilter(fitter);
    list.setProperty(kShareFitterProperty, QVariant::fromValue<QObject*>(fitter));
  }
  fitter->apply();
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
