#pragma once
// Whether an alert rule reads a document as the program's own application log.

#include "core/settings/records/AlertRule.h"
#include "documents/session/DocumentSession.h"

namespace qv {

// The document is read in the built-in application-log format, and the rule names no file or names
// this one (made absolute first).
bool appliesToApplicationLog(const AlertRule& rule, const DocumentSession& document);

}  // namespace qv
