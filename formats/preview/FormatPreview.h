#pragma once
// What a format definition does to a sample, step by step: validity, detection, framing, the common
// pattern, the record type, the fields, the roles, the Summary, the time taken and the records of the
// sample. Built with the viewer's own engine; built once, then shared read-only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatContext.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/record/ParsedRecord.h"
#include "formats/record/RecordSummary.h"
#include "formats/record/RecordType.h"
#include "formats/resolution/FileClaim.h"
#include "formats/samples/FormatSample.h"

namespace qv {

enum class PreviewStepStatus : std::uint8_t {
  Ok = 0,
  Info = 1,
  Warning = 2,
  Error = 3,
  Skipped = 4,     // the step cannot run
  SourceLine = 5,  // a line of the sample listed under its record
};

struct PreviewStep {
  std::u16string title;  // empty for a source line
  PreviewStepStatus status = PreviewStepStatus::Ok;
  std::u16string text;
  std::u16string location;  // the definition member the step is about ("framing.recordStart"); may be empty
};

struct FormatPreview {
  std::uint64_t generation = 0;  // the caller's request number, returned unchanged
  std::shared_ptr<const CompiledFormat> compiled;
  FormatDiagnostics diagnostics;  // the compiled definition's, then those of parsing the previewed record
  FileClaim detection;
  bool hasDetectionRules = false;
  RecordMatch parse;
  std::shared_ptr<const FormatContext> context;  // custom kind, bound to `compiled`
  std::u16string sampleText;      // the sample as previewed: carriage returns and final line feeds dropped
  std::uint32_t recordStart = 0;  // where `recordText` starts in `sampleText`
  std::u16string recordText;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> recordRanges;  // first and last line, from 0
  ParsedRecord record;                                                // fields point into `recordText`
  RecordSummary summary;
  bool summaryShown = false;
  std::vector<PreviewStep> steps;
  double elapsedMicroseconds = 0;

  // The definition compiled and no diagnostic is an error: the panes show what it made of the sample.
  bool definitionValid() const;
};

inline constexpr std::uint64_t kPreviewRecordCharacters = 65'536;
inline constexpr std::uint64_t kSlowParseMicroseconds = 2'000;

// Never changes its inputs and shares nothing with other calls: any thread may build, several at once.
// Running out of memory ends the preview with an error step; it is never thrown to the caller.
std::shared_ptr<const FormatPreview> buildFormatPreview(const FormatDefinition& definition,
                                                        const FormatSample& sample, std::uint64_t generation);
// The same from a profile's text (UTF-8 JSON), as the Studio's editor and the AI tools hold it: its
// reading problems count with the definition's, and a text that gives no definition previews as invalid.
std::shared_ptr<const FormatPreview> buildFormatPreviewFromText(std::string_view profileUtf8,
                                                                const FormatSample& sample,
                                                                std::uint64_t generation);

// An empty preview in its shared holder, for the builder to fill.
std::shared_ptr<FormatPreview> makeSharedFormatPreview();

// The pieces between line feeds: a carriage return stays in its piece, empty pieces are kept, a text
// ending in a line feed ends with an empty piece, and an empty text is one empty piece.
std::vector<std::u16string_view> splitAtLineFeeds(std::u16string_view text);

// Whether a line starts a record by the format's compiled record start (each line cut to its first
// 4,096 units; a match that fails counts as none); false without a compiled record start.
bool anyLineMatchesRecordStart(std::span<const std::u16string_view> lines, const CompiledFormat& format);

// "line 3" or "lines 3-5" for 0-based lines 2 and 2 or 2 and 4.
std::u16string lineRangeText(std::uint64_t first, std::uint64_t last);

// The captions of the roles the record's fields carry, in a fixed order, joined by ", ".
std::u16string recordRoleList(const ParsedRecord& record);

// "Comma (,)", "Semicolon (;)", "Tab", "Pipe (|)", "Space", else the character in apostrophes.
std::u16string delimiterCaption(char16_t delimiter);

}  // namespace qv
