#pragma once
// Where a save goes in a Forensic Mode session: nowhere in memory-only mode (the user is told why), and
// only below the output root in restricted output. Outside a session the caller's own dialog decides.

#include <string>
#include <string_view>

class QWidget;

namespace qv::app {

struct ForensicSaveDecision {
  bool decided = false;  // false outside a session: the caller asks as usual
  std::u16string path;   // empty when refused or cancelled
};

// `extension` with or without its leading ".".
ForensicSaveDecision chooseForensicSaveLocation(QWidget* owner, std::u16string_view suggestedName,
                                                std::u16string_view extension);

// The modal notice of a save refused in memory-only Forensic Mode; `what` starts its sentence.
void refuseInMemoryOnly(QWidget* owner, std::u16string_view what);

}  // namespace qv::app
