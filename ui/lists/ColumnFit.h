#pragma once
// Columns as wide as their texts need, within the room the list has: a list whose texts fit shows them
// whole, and only a list too narrow for them shares its width out by what each column needs.

class QTreeView;

namespace qv::ui {

// Sets the widths now and again whenever the list is resized; call it again after the rows changed.
void fitColumnsToRoom(QTreeView& list);

}  // namespace qv::ui
