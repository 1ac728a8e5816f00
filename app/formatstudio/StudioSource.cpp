/*
 * Turns a format preview into the text and colours the SOURCE pane paints, and leads a place in
 * that text back to a field. Both directions shift a value's range from the record to the whole
 * sample through sampleRangeOf, then map it to display positions with the offsets table. A lookup
 * therefore needs the offsets that were built from the same preview.
 */
#include "app/formatstudio/StudioSource.h"

#include <algorithm>

#include "app/views/recordpane/RecordDisplayText.h"

namespace qv::app {

namespace {

constexpr std::uint32_t kSourceTabWidth = 4;

// What the record keeps of a value: extracted text, or raw text kept after a failed conversion.
bool capturedIntoRecord(const FieldValue& value) {
  return value.state == FieldState::Extracted || value.state == FieldState::ConversionFailed;
}

}  // namespace

std::uint8_t sourceSpanClass(SemanticRole role, FieldType type, std::optional<double> severity,
                             std::u16string_view captured) {
  switch (role) {
    case SemanticRole::Timestamp:
      return kSourceTimestampClass;
    case SemanticRole::Severity: {
      // A number wins over the word: the captured text is read only when no number came with it.
      if (!severity) severity = severityFromWord(captured);
      if (!severity) return kSourceOtherLevelClass;
      if (*severity <= 3) return kSourceErrorLevelClass;
      if (*severity == 4) return kSourceWarningLevelClass;
      return kSourceOtherLevelClass;
    }
    case SemanticRole::Message:
      return 0;
    default:
      break;
  }
  // The type is tested before the logger role, so a logger captured as an integer is coloured as a
  // number.
  if (type == FieldType::Integer || type == FieldType::Decimal) return kSourceNumberClass;
  if (role == SemanticRole::Logger) return kSourceLoggerClass;
  return kSourceFieldClass;
}

std::optional<SampleRange> sampleRangeOf(const FormatPreview& preview, const FieldValue& value) {
  if (!value.hasRange || value.end > preview.recordText.size()) return std::nullopt;
  // Values count from the record's start: with recordStart 100, a value at 5 to 9 becomes 105 to
  // 109. The sums are made in 64 bits so that they cannot wrap past the check below.
  const std::uint64_t start = std::uint64_t{preview.recordStart} + value.begin;
  const std::uint64_t end = std::uint64_t{preview.recordStart} + value.end;
  if (start > end || end > preview.sampleText.size()) return std::nullopt;
  return SampleRange{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)};
}

SourceDisplay buildSourceDisplay(const FormatPreview& preview) {
  SourceDisplay display;
  buildDisplayTextWithOffsets(preview.sampleText, kSourceTabWidth, false, display.text, display.offsets);
  for (const FieldValue& value : preview.parse.values) {
    if (!capturedIntoRecord(value)) continue;
    const std::optional<SampleRange> range = sampleRangeOf(preview, value);
    // An empty capture has nothing to colour. The end also serves as an index below, so it must
    // lie inside the offsets table.
    if (!range || range->start >= range->end || range->end >= display.offsets.size()) continue;
    const std::optional<double> severity = value.role == SemanticRole::Severity && value.hasNumber
                                               ? std::optional<double>(value.number)
                                               : std::nullopt;
    const std::uint8_t colour = sourceSpanClass(value.role, value.type, severity, value.raw);
    if (colour == 0) continue;
    display.spans.push_back({display.offsets[range->start], display.offsets[range->end], colour});
  }
  // Stable, so of two spans with the same start the earlier value is kept. From 0-10, 4-6 and
  // 10-12 the pass below keeps the first and the last.
  std::stable_sort(display.spans.begin(), display.spans.end(),
                   [](const SurfaceSpan& a, const SurfaceSpan& b) { return a.start < b.start; });
  // A span starting inside the one kept before it would colour the same text twice.
  std::vector<SurfaceSpan> kept;
  for (const SurfaceSpan& span : display.spans)
    if (kept.empty() || span.start >= kept.back().end) kept.push_back(span);
  display.spans = std::move(kept);
  return display;
}

std::optional<std::size_t> fieldAtDisplayOffset(const FormatPreview& preview,
                                                const std::vector<std::uint32_t>& offsets,
                                                std::uint64_t offset) {
  std::optional<std::size_t> found;
  std::uint32_t narrowest = 0;
  for (std::size_t i = 0; i < preview.parse.values.size(); ++i) {
    const std::optional<SampleRange> range = sampleRangeOf(preview, preview.parse.values[i]);
    if (!range || range->end >= offsets.size()) continue;
    // Both ends count as hits: an offset on the border of two adjacent fields matches both, and
    // the narrower wins.
    if (offsets[range->start] > offset || offset > offsets[range->end]) continue;
    const std::uint32_t width = range->end - range->start;
    if (!found || width < narrowest) {
      found = i;
      narrowest = width;
    }
  }
  return found;
}

}  // namespace qv::app
