/*
 * Runs a sample through the full preview and copies out its match flags, record count, parse
 * status and chosen record type.
 */
#include "formats/preview/SamplePreview.h"

namespace qv {

SamplePreviewFacts samplePreviewFacts(const FormatPreview& preview) {
  SamplePreviewFacts facts;
  facts.nameMatched = preview.detection.nameMatched;
  facts.contentMatched = preview.detection.contentMatched;
  facts.recordCount = preview.recordRanges.size();
  facts.outcome = preview.parse.status;
  const std::optional<std::size_t> chosen = preview.parse.recordType;
  if (preview.compiled && chosen && *chosen < preview.compiled->definition.recordTypes.size()) {
    facts.recordType = preview.compiled->definition.recordTypes[*chosen].id;
    // `chosen` holds a value here, so a format without a fallback type compares false.
    facts.fallback = preview.compiled->fallbackType == chosen;
  }
  return facts;
}

SamplePreviewFacts previewSample(const FormatDefinition& draft, const FormatSample& sample) {
  return samplePreviewFacts(*buildFormatPreview(draft, sample, 0));
}

}  // namespace qv
