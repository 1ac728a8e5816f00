/*
 * Decides whether a loaded profile file can be used and words its state for display, testing the
 * most basic obstacle first.
 */
#include "formats/custom/CustomFormatEntry.h"

#include <algorithm>

#include "core/base/Format.h"

namespace qv {

bool CustomFormatEntry::isUsable() const {
  return definition != nullptr && !duplicate && !hasErrorDiagnostic(diagnostics);
}

std::u16string CustomFormatEntry::stateText() const {
  // Goes first because a left-out entry also has no definition and would otherwise get the next
  // text.
  if (notRead) return u"not read: the folder holds too many format files";
  if (definition == nullptr) return u"not a format definition";
  if (duplicate) return u"duplicate id (ignored)";
  const auto errors = std::count_if(diagnostics.begin(), diagnostics.end(), [](const FormatDiagnostic& d) {
    return d.severity == DiagnosticSeverity::Error;
  });
  if (errors == 1) return u"1 error";
  if (errors > 1) return format(u"{} errors", errors);
  return enabled ? u"ready" : u"disabled";
}

}  // namespace qv
