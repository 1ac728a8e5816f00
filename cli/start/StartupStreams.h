#pragma once
// Whether a start-up error written to the standard streams reaches someone. A program started from the
// desktop has no console and no redirection: its error text is shown in a message box instead.

namespace qv::app {

// Whether text written to the descriptor reaches someone: a terminal, a file or a pipe. A closed
// descriptor, /dev/null or a socket (a desktop launcher's journal) does not count.
bool standardStreamUsable(int fd);

// Whether Qt can open a window: a display server is named, or a Qt platform is chosen.
bool displayAvailable();

// Neither standard error nor standard output is usable and a display is: the error needs a box.
bool startupErrorNeedsBox();

}  // namespace qv::app
