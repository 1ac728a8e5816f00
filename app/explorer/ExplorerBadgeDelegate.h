#pragma once
// Paints an item as usual, then the AI access badge of its path ("AI", "AI*" or "AI-") in a small
// frame: in the folder tree just after the item's text, in the file list at the end of the Name column.

#include <QStyledItemDelegate>

#include <functional>
#include <string>

namespace qv::app {

class ExplorerBadgeDelegate : public QStyledItemDelegate {
 public:
  enum class Place { AfterText, ColumnEnd };
  using BadgeOf = std::function<std::u16string(const QModelIndex&)>;

  ExplorerBadgeDelegate(Place place, BadgeOf badgeOf, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The item's own tooltip, then a line of `extraTip` when it gives one.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  BadgeOf extraTip;

 private:
  Place place_;
  BadgeOf badgeOf_;
};

}  // namespace qv::app
