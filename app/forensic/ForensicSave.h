#pragma once
// Where a save goes in a Forensic Mode session: nowhere in memory-only mode (the user is told why), and
// only below the output root in restricted output, chosen in the program's own save window. Outside a
// session the caller's own dialog decides.

#include <optional>
#include <string>
#include <string_view>

#include "app/forensic/ForensicSaveDlg.h"

class QWidget;

namespace qv::app {

struct ForensicSaveDecision {
  bool decided = false;  // false outside a session: the caller asks as usual
  std::u16string path;   // empty when refused or cancelled
};

// `extension` with or without its leading ".".
ForensicSaveDecision chooseForensicSaveLocation(QWidget* owner, std::u16string_view suggestedName,
                                                std::u16string_view extension);

// The folder an output goes into: the folder chooser titled `title` outside Forensic Mode; in restricted
// output a folder named below the root in the program's save window (made when missing); in memory only
// nothing, after the notice that `what` ("An incident export") would be a file on this computer.
std::optional<std::u16string> chooseOutputFolder(QWidget* owner, std::u16string_view title,
                                                 std::u16string_view proposed, std::u16string_view what);

// The program's save window until its path passes the output check, the refusal shown after each
// path that does not (it may have changed since the window checked it); nothing when cancelled.
std::optional<ForensicSaveChoice> chooseCheckedForensicPath(QWidget* owner, ForensicSaveRequest request);

// The modal notice of a save refused in memory-only Forensic Mode; `what` starts its sentence.
void refuseInMemoryOnly(QWidget* owner, std::u16string_view what);

}  // namespace qv::app
