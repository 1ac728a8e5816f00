/*
 * Builds the display text of a record and the colour runs over it. The two steps are joined by
 * displayMap, which gives the display offset of each source offset, so the text is built first and
 * the colouring then needs the same source with that map.
 */
#include "app/views/recordpane/RecordDisplayText.h"

#include <algorithm>

#include "app/views/caret/LineOffsets.h"
#include "app/views/copy/RangeText.h"
#include "core/json/JsonTokenizer.h"
#include "formats/colouring/MarkupLineColouring.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

void buildDisplayTextWithOffsets(std::u16string_view source, std::uint32_t tabWidth, bool fieldSeparators,
                                 std::u16string& display, std::vector<std::uint32_t>& displayMap) {
  display.clear();
  displayMap.clear();
  // One entry per source unit plus one for the end: "ab\ncd", with each letter one column wide,
  // gives 0, 1, 2, 3, 4, 5.
  displayMap.reserve(source.size() + 1);
  std::u16string line;
  std::u16string lineDisplay;
  std::vector<std::uint32_t> columns;
  std::size_t pos = 0;
  while (true) {
    const std::size_t feed = std::min(source.find(u'\n', pos), source.size());
    line.assign(source.substr(pos, feed - pos));
    showFieldSeparators(line, fieldSeparators);
    lineDisplay.clear();
    columns.clear();
    buildDisplayText(line, tabWidth, lineDisplay, columns);
    const auto lineStart = static_cast<std::uint32_t>(display.size());
    for (std::size_t i = 0; i < line.size(); ++i) displayMap.push_back(lineStart + columns[i]);
    display += lineDisplay;
    // The joining line feed, or the final entry, maps to the end of the line.
    displayMap.push_back(lineStart + (columns.empty() ? 0 : columns.back()));
    if (feed >= source.size()) break;
    display += u'\n';
    pos = feed + 1;
  }
}

std::vector<app::SurfaceSpan> recordColourRuns(std::u16string_view source, const FormatContext& format,
                                               const std::vector<std::uint32_t>& displayMap) {
  std::vector<app::SurfaceSpan> runs;
  if (source.size() > kRecordColourLimit || displayMap.empty()) return runs;
  // Carried from line to line, so the lines have to be coloured in order from the first.
  MarkupState markup;
  ParsedRecord scratch;
  std::vector<JsonSpan> spans;
  std::size_t pos = 0;
  while (pos <= source.size()) {
    const std::size_t feed = std::min(source.find(u'\n', pos), source.size());
    spans.clear();
    format.lineSpans(source.substr(pos, feed - pos), markup, scratch, spans);
    for (const JsonSpan& span : spans) {
      if (span.kind == JsonSpanKind{} || span.start >= span.end) continue;
      const std::size_t first = pos + span.start;
      const std::size_t last = pos + span.end;
      // A span may end at the source's end, since the map's last entry covers that offset.
      if (last >= displayMap.size()) continue;
      runs.push_back({displayMap[first], displayMap[last], static_cast<std::uint8_t>(span.kind)});
    }
    if (feed >= source.size()) break;
    pos = feed + 1;
  }
  // Runs with equal starts keep the order in which lineSpans gave them.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const app::SurfaceSpan& a, const app::SurfaceSpan& b) { return a.start < b.start; });
  return runs;
}

}  // namespace qv
