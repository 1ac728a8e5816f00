#pragma once
// Where the file of an alert event is now: open in a tab, moved or renamed by a rotation, still at its
// path, compressed after such a rename, copied before it was truncated, or gone. The file is recognised by
// its identity, so a new file under the old name is not taken for the one that matched; a file truncated
// and written again keeps its identity, so the bytes around the match tell whether it still holds them,
// and a copy (plain or compressed), a file of its own, is known by those bytes too.

#include <cstdint>
#include <string>

#include "alerts/history/FileFingerprint.h"
#include "core/files/FileIdentity.h"

namespace qv {
class AlertHistory;
class Workspace;
}  // namespace qv

namespace qv::app {

enum class AlertFileKind : std::uint8_t {
  open = 0,
  moved = 1,
  samePath = 2,
  renamed = 3,
  gone = 4,
  compressed = 5,         // the renamed file compressed since: `path` names the copy, its offsets are decoded
  compressedTooDeep = 6,  // a compressed copy whose record lies past what is decoded to check it
  copied = 7,     // a copy a copy-and-truncate left, a file of its own known by the bytes around the match
  rewritten = 8,  // the file is there, but other bytes stand at the match's place now
};

struct AlertFileLocation {
  AlertFileKind kind = AlertFileKind::gone;
  std::uint32_t documentId = 0;  // for open
  std::u16string path;           // empty when gone; for open, the file the tab reads
};

// The event's offset and the fingerprint the history kept of the bytes around its match.
struct AlertFileBytes {
  std::uint64_t offset = 0;
  FileFingerprint around;
};

// `workspace` and `history` may be null; without `bytes` (or a fingerprint in them) no copy is looked for
// and the file found by its identity is taken as it is.
AlertFileLocation locateAlertFile(const FileIdentity& identity, const std::u16string& path,
                                  const Workspace* workspace, const AlertHistory* history,
                                  const AlertFileBytes* bytes = nullptr);

}  // namespace qv::app
