/*
 * Carries a format over to the next file by its source: a Session format becomes the new file's
 * format, any other but Fallback its seriesFormat.
 */
#include "app/series/GenerationFormat.h"

#include "documents/session/DocumentSession.h"

namespace qv::app {

void carryFormatOf(const DocumentSession& from, OpenOptions& options) {
  const FormatSource source = from.detected().source;
  if (source == FormatSource::Session) {
    options.format = from.formatReference();
  } else if (source != FormatSource::Fallback) {
    options.seriesFormat = from.formatReference();
  }
}

}  // namespace qv::app
