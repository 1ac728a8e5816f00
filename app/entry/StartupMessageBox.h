#pragma once
// Start-up errors of a program started from the desktop: with no console and no redirection the
// error text would be lost, so it is shown in a message box.

#include <string_view>

namespace qv::app {

// Whether text written to the descriptor reaches someone: a terminal, a file or a pipe. A closed
// descriptor, /dev/null or a socket (a desktop launcher's journal) does not count.
bool standardStreamUsable(int fd);

// Whether Qt can open a window: a display server is named, or a Qt platform is chosen.
bool displayAvailable();

// Shows the text with the warning icon in a box titled "Varnek" without an owner, when neither
// standard error nor standard output is usable and a display is; otherwise does nothing.
void showStartupMessageBox(std::u16string_view text);

}  // namespace qv::app
