#pragma once
// Columns as wide as their texts need, within the room the list has: a list whose texts fit shows them
// whole, and only a list too narrow for them shares its width out by what each column needs.

#include <span>

class QAbstractItemView;
class QHeaderView;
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

// The columns at their given widths (`widths`, in pixels at 96 dpi, scaled to the theme's), except that a
// column too narrow for its header or for the texts of its rows takes what it lacks from the columns wider
// than their texts need, and from the list's room beyond the widths' sum. Once the user has sized a column by
// hand, the widths are the user's and this does nothing. Call it after the rows changed. A header is made
// whole before any column's texts.
void fitColumnsWithin(QAbstractItemView& list, QHeaderView& header, std::span<const int> widths);

// The columns as shares of the list's width (3 : 3 : 8, or percentages; the last column takes the rest),
// corrected as fitColumnsWithin corrects its widths; set now and again whenever the list is resized, until
// the user sizes a column by hand. Call it again after the rows changed.
void fitColumnsByShares(QTreeView& list, std::span<const int> shares);

}  // namespace qv::ui
