#pragma once
// A dialog's button that stands for a command of the main window (Help and the like) posts that command
// to the window at the root of its owners, as the window kit's posted command message did.

class QWidget;

namespace qv::ui {

// Posts a CommandEvent to the outermost owner of `window`; nothing when `window` is null.
void postCommandToRootOwner(QWidget* window, int command);

}  // namespace qv::ui
