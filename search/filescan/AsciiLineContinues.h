#pragma once
// Whether an ASCII line of an application log continues the record before it, as
// appLogAsciiLineContinues answers, with its most common answer first: a head the general reading finds
// complete starts a record, found with one call less on every line of a run.

#include <string_view>

#include "formats/families/AppLogHead.h"
#include "formats/families/LineRecognisers.h"
#include "formats/profile/FormatContext.h"

namespace qv::scan {

// `line` is not empty and does not open with a blank.
[[gnu::always_inline]] inline bool asciiLineContinues(const FormatContext& format, std::string_view line) {
  if (!format.appLogLooseHeader && line[0] != '[' && lineHeaderComplete(line)) return false;
  return appLogAsciiLineContinues(format, line);
}

}  // namespace qv::scan
