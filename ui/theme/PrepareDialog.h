#pragma once
// What every dialog runs when it opens: the current theme's colours for the dialog and its lists (and
// again at each later switch), and a place wholly on the screen when it is shown: centred on its owner
// when asked.

class QString;
class QWidget;

namespace qv::ui {

// Nothing for a null dialog. A dialog prepared twice is themed once.
void prepareDialog(QWidget* dialog, bool centre);

// A label's mnemonic ("&Name:") moves the focus to the control after it in the tab order, as it does
// in every dialog of the desktop: each label with one and no buddy gets that control as its buddy. A
// label without a buddy shows every "&" as it stands, so any other label with one loses its mark and
// shows "&&" as "&".
void connectLabelMnemonics(QWidget& root);
// True when the text marks a mnemonic: an "&" that is not doubled.
bool hasMnemonic(const QString& text);

}  // namespace qv::ui
