#pragma once
// Where the file of an alert event is now: open in a tab, moved or renamed by a rotation, still at its
// path, or gone. The file is recognised by its identity, so a new file under the old name is not taken
// for the one that matched.

#include <cstdint>
#include <string>

#include "core/files/FileIdentity.h"

namespace qv {
class AlertHistory;
class Workspace;
}  // namespace qv

namespace qv::app {

enum class AlertFileKind : std::uint8_t { open = 0, moved = 1, samePath = 2, renamed = 3, gone = 4 };

struct AlertFileLocation {
  AlertFileKind kind = AlertFileKind::gone;
  std::uint32_t documentId = 0;  // for open
  std::u16string path;           // empty when gone
};

// `workspace` and `history` may be null.
AlertFileLocation locateAlertFile(const FileIdentity& identity, const std::u16string& path,
                                  const Workspace* workspace, const AlertHistory* history);

}  // namespace qv::app
