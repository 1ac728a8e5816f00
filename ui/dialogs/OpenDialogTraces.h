#pragma once
// Forensic Mode's question before a file or folder dialog is shown: the desktop's dialog remembers the
// folders it shows, which this process cannot prevent.

class QWidget;

namespace qv {

// True outside Forensic Mode and after "Do not ask again in this session" was confirmed; otherwise
// asks, and is true only when the user chose to use the dialog.
bool warnOpenDialogTraces(QWidget* owner);

// Forgets the session's "Do not ask again" (tests start each case afresh).
void resetOpenDialogTracesAnswer();

}  // namespace qv
