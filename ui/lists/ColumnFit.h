#pragma once
// Columns as wide as their texts need, within the room the list has: a list whose texts fit shows them
// whole, and only a list too narrow for them shares its width out by what each column needs.

#include <span>

class QTreeView;

namespace qv::ui {

// Widens every column narrower than its header's text to that text's width.
void widenColumnsToHeaders(QTreeView& list);
// Shares `width` among the columns by the given percentages.
void shareColumnsByPercent(QTreeView& list, std::span<const int> percents, int width);
// The least width whose shares by the given percentages hold every column's header text whole.
int widthForShares(const QTreeView& list, std::span<const int> percents);

// Sets the widths now and again whenever the list is resized; call it again after the rows changed.
void fitColumnsToRoom(QTreeView& list);

}  // namespace qv::ui
