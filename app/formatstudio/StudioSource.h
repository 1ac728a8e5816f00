#pragma once
// The SOURCE pane's view of a preview: the sample with its tabs expanded, the display offset of every
// sample character, the colour of what each field captured, and which field captured a clicked place.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/views/linesurface/CLineSurface.h"
#include "formats/catalogue/SemanticRole.h"
#include "formats/extraction/ExtractionStep.h"
#include "formats/preview/FormatPreview.h"

namespace qv::app {

// The surface's colour classes the studio gives captured text.
inline constexpr std::uint8_t kSourceTimestampClass = 15;
inline constexpr std::uint8_t kSourceErrorLevelClass = 6;
inline constexpr std::uint8_t kSourceWarningLevelClass = 7;
inline constexpr std::uint8_t kSourceOtherLevelClass = 4;
inline constexpr std::uint8_t kSourceNumberClass = 3;
inline constexpr std::uint8_t kSourceLoggerClass = 1;
inline constexpr std::uint8_t kSourceFieldClass = 2;

// 0 (not coloured) for the message; a severity by its number when known, else by the captured word.
std::uint8_t sourceSpanClass(SemanticRole role, FieldType type, std::optional<double> severity,
                             std::u16string_view captured);

// A field value's captured range in the preview's sample text, when it has one.
struct SampleRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};
std::optional<SampleRange> sampleRangeOf(const FormatPreview& preview, const FieldValue& value);

struct SourceDisplay {
  std::u16string text;
  std::vector<std::uint32_t> offsets;  // one per sample character, plus one per line end
  std::vector<SurfaceSpan> spans;      // sorted by start, none overlapping
};
SourceDisplay buildSourceDisplay(const FormatPreview& preview);

// The value whose captured display range holds the display offset, the narrowest on a tie the first.
std::optional<std::size_t> fieldAtDisplayOffset(const FormatPreview& preview,
                                                const std::vector<std::uint32_t>& offsets,
                                                std::uint64_t offset);

}  // namespace qv::app
