#pragma once
// Columns as wide as their texts need, within the room the list has: a list whose texts fit shows them
// whole, and only a list too narrow for them shares its width out by what each column needs.

#include <span>

class QTreeView;

namespace qv::ui {

// Widens every column narrower than its header's text to that text's width.
void widenColumnsToHeaders(QTreeView& list);
// Shares `width` among the columns by the given percentages, then gives a column too narrow for its
// header's text what it needs from the columns with room to spare, when the width holds every header.
void shareColumnsByPercent(QTreeView& list, std::span<const int> percents, int width);

// Sets the widths now and again whenever the list is resized; call it again after the rows changed.
void fitColumnsToRoom(QTreeView& list);

}  // namespace qv::ui
