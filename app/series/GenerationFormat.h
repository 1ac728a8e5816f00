#pragma once
// The format another file of a rotating log is opened with: the user's View As goes on as theirs; any
// other format, but the fallback, only carries on while the new file's content tells nothing, and then
// reads as the file it came from.

#include "workspace/open/OpenOptions.h"

namespace qv {
class DocumentSession;
}  // namespace qv

namespace qv::app {

void carryFormatOf(const DocumentSession& from, OpenOptions& options);

}  // namespace qv::app
