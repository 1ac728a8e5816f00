#pragma once
// What every dialog runs when it opens: the current theme's colours for the dialog and its lists (and
// again at each later switch), and, when asked, a place centred on its owner.

class QWidget;

namespace qv::ui {

// Nothing for a null dialog. A dialog prepared twice is themed once.
void prepareDialog(QWidget* dialog, bool centre);

}  // namespace qv::ui
