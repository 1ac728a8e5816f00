/*
 * Checks a write against the room left, by subtraction so that large sizes can't wrap around,
 * before appending.
 */
#include "ai/reports/ReportSink.h"

namespace qv {

bool BoundedStringSink::write(std::string_view bytes) {
  // With limit 10 and 8 bytes held, 3 more are refused (8 > 7) and 2 fit.
  if (bytes.size() > limit || text.size() > limit - bytes.size()) {
    overflow = true;
    return false;
  }
  text += bytes;
  return true;
}

}  // namespace qv
