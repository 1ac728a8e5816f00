/*
 * Tests the document's format first, then compares paths; a rule without a path accepts any
 * application-log document.
 */
#include "alerts/engine/AppliesToApplicationLog.h"

#include "core/text/paths/PathText.h"
#include "formats/catalogue/BuiltinFormats.h"

namespace qv {

bool appliesToApplicationLog(const AlertRule& rule, const DocumentSession& document) {
  if (document.formatReference().kind != kFormatAppLog) return false;
  return rule.path.empty() || absolutePath(rule.path) == document.path();
}

}  // namespace qv
