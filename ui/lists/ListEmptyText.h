#pragma once
// The message a list shows in place of rows it does not have (for example "No output for the selected
// channel."), drawn the same way in every list of the program.

#include <string_view>

class QAbstractItemView;
class QPainter;

namespace qv::ui {

// Nothing for an empty text. Otherwise the text is drawn on the list's viewport (below its header
// when it has one), 12 px in from either side and 24 px down, in the theme's UI font and muted
// colour, centred and broken at words. Call it from the list's paint while it has no rows.
void paintListEmptyText(const QAbstractItemView& list, QPainter& painter, std::u16string_view text);

}  // namespace qv::ui
